// Music strings: notes a-g with an optional length, l n, p n; read whole before anything plays.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "console/sound.h"

namespace console {

namespace {

// Turns a string into tone and rest entries, then queues them. parseMusic reads letters in either
// case and works on a copy of the state, so an illegal string changes neither the state nor the
// queue. play passes its own music_, so an l command lasts into later strings, and it waits for
// the entries to finish.
constexpr int kNoteFrequenciesHz[7] = {1760, 1976, 1047, 1175, 1319, 1397, 1568};  // a-g, octave 4
constexpr int kWholeNoteUnitsTimesTempo = 96000;
constexpr int kLongestLength = 64;

// A run of digits at `pos`, saturated so that a long run cannot overflow; nothing when none.
std::optional<int> readNumber(const std::string& text, size_t& pos) {
  if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) return std::nullopt;
  int value = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    // Further digits are dropped but still consumed, so pos ends on the next command; the value
    // stays below 10000000.
    if (value < 1000000) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return value;
}

bool legalLength(int length) { return length >= 1 && length <= kLongestLength; }

// Each octave doubles or halves the table value, halves going to even by default: f in octave 3 is
// 698.5, giving 698.
int noteFrequencyHz(char letter, int octave) {
  const double hz = std::ldexp(static_cast<double>(kNoteFrequenciesHz[letter - 'a']), octave - 4);
  return static_cast<int>(std::nearbyint(hz));
}

}  // namespace

std::optional<std::vector<SoundEntry>> Sound::parseMusic(const std::string& music, MusicState& state) {
  MusicState next = state;
  std::vector<SoundEntry> entries;
  auto units = [&next](int length) { return kWholeNoteUnitsTimesTempo / (next.tempo * length); };
  size_t pos = 0;
  while (pos < music.size()) {
    const char command = static_cast<char>(std::tolower(static_cast<unsigned char>(music[pos++])));
    if (command == ' ' || command == '\t') continue;
    if (command >= 'a' && command <= 'g') {
      // The number must follow its letter directly: in "c 4" the c takes the default length and
      // the 4 is refused.
      const int length = readNumber(music, pos).value_or(next.defaultLength);
      // Refusing 0 here also keeps units from dividing by zero.
      if (!legalLength(length)) return std::nullopt;
      const int total = units(length);
      // Seven eighths sound and one eighth is silent: tempo 120 and length 4 give 200 units, split
      // into 175 and 25.
      entries.push_back({noteFrequencyHz(command, next.octave), std::max(1, total * 7 / 8)});
      if (total / 8 > 0) entries.push_back({0, total / 8});
    } else if (command == 'l' || command == 'p') {
      const std::optional<int> length = readNumber(music, pos);
      if (!length || !legalLength(*length)) return std::nullopt;
      if (command == 'l') {
        next.defaultLength = *length;
      } else {
        entries.push_back({0, units(*length)});
      }
    } else {
      return std::nullopt;
    }
  }
  state = next;
  return entries;
}

bool Sound::play(const std::string& music) {
  const std::optional<std::vector<SoundEntry>> entries = parseMusic(music, music_);
  if (!entries) return false;
  for (const SoundEntry& entry : *entries) enqueue(entry);
  waitFinishedQueued();
  host_.serviceBreak();
  return true;
}

}  // namespace console

// Tones: one entry each, queued behind everything before.
#include "console/sound.h"

#include <cmath>

namespace console {

namespace {
constexpr double kUnitsPerTick = 22.0;
constexpr int kMaxUnits = 65535;
constexpr double kTickLimit = 65536.0;  // durations rounding to this many ticks are refused
constexpr int kLowestFrequencyHz = 37;
}  // namespace

Sound::Sound(Host& host) : host_(host) {}

std::optional<int> Sound::toneUnits(float durationTicks) {
  const double ticks = static_cast<double>(durationTicks);
  if (!(ticks >= 0.0) || std::nearbyint(ticks) >= kTickLimit) return std::nullopt;
  const double units = std::nearbyint(ticks * kUnitsPerTick);
  return units > kMaxUnits ? kMaxUnits : static_cast<int>(units);
}

void Sound::waitFinishedQueued() {
  for (;;) {
    host_.pump();
    if (host_.player().finishedQueued()) break;
    host_.idle({platform::Wait::kNever, true});  // the player's next change ends it
  }
}

void Sound::enqueue(const SoundEntry& entry) {
  SoundPlayer& player = host_.player();
  for (;;) {
    // Behind a playing entry, the entry is queued as of the poll that found room for it: reading
    // the clock again could let the player run out meanwhile and open a gap. An idle player
    // starts it now.
    const int64_t atMicros = player.idle() ? host_.now() : player.clockMicros();
    if (player.tryEnqueue(entry, atMicros)) return;
    host_.pump();
    host_.idle({platform::Wait::kNever, true});  // room comes at the player's next change
  }
}

bool Sound::tone(int frequencyHz, float durationTicks) {
  if (frequencyHz < 0 || (frequencyHz > 0 && frequencyHz < kLowestFrequencyHz)) return false;
  const std::optional<int> units = toneUnits(durationTicks);
  if (!units) return false;
  if (*units > 0) {
    waitFinishedQueued();
    enqueue({frequencyHz, *units});
  }
  host_.serviceBreak();
  return true;
}

}  // namespace console

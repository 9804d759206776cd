#pragma once
// Tones and music strings, fed to the background sound player.
#include <optional>
#include <string>
#include <vector>

#include "console/host.h"

namespace console {

struct MusicState {
  int tempo = 120;
  int defaultLength = 4;
  int octave = 4;
};

class Sound {
 public:
  explicit Sound(Host& host);

  // Queues one tone after everything queued before and returns once it has started.
  // Frequency 0 is silence; durations are in clock ticks (22 units each). Illegal calls are
  // refused (false) without sounding anything.
  bool tone(int frequencyHz, float durationTicks);
  // Plays a music string (notes a-g, l, p) and returns when it has ended. Illegal strings are
  // refused (false) before anything is queued.
  bool play(const std::string& music);

  MusicState& music() { return music_; }

  // Length in units of a tone of `durationTicks`: ticks times 22, halves to even, at most 65535;
  // nothing when the duration is illegal (negative, not a number, 65536 ticks or more).
  static std::optional<int> toneUnits(float durationTicks);
  // The entries a music string gives under `state`, which takes its l commands; nothing when
  // the string is illegal (state then unchanged).
  static std::optional<std::vector<SoundEntry>> parseMusic(const std::string& music, MusicState& state);

 private:
  // Polls until everything queued before has finished (the last entry in its last unit).
  void waitFinishedQueued();
  // Queues an entry, polling while the queue is full.
  void enqueue(const SoundEntry& entry);

  Host& host_;
  MusicState music_{};
};

}  // namespace console

#pragma once
// Tones and music strings, fed to the background sound player.
#include <string>

#include "console/host.h"

namespace console {

struct MusicState {
  int tempo = 120;
  int defaultLength = 4;
  int octave = 4;
  bool foreground = true;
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

 private:
  Host& host_;
  MusicState music_{};
};

}  // namespace console

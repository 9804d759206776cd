#pragma once
// A speaker that a front end without an audio output of its own borrows: the terminal plays the
// game's sound through the window part's audio device, without a window. Plain virtual calls, so
// that it passes between the program's parts.
#include <cstdint>

#include "platform/platform.h"

namespace platform::sound {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // An entry (tone or rest) as the console's player started it, or the bell.
  virtual void play(const SoundEvent& event) = 0;
  // What is certain once the player has reported every entry that starts by `settledMicros`.
  virtual void feed(int64_t settledMicros) = 0;
  // How long after `nowMicros` the speaker needs feeding again; Wait::kNever while nothing sounds.
  virtual int64_t microsUntilNeeded(int64_t nowMicros) const = 0;
  // Platform::soundFollowOnMicros of a backend that plays through it.
  virtual int64_t followOnMicros() const = 0;
  // Holds the sound where it is (a paused program), or lets it go on.
  virtual void setPaused(bool paused) = 0;
};

}  // namespace platform::sound

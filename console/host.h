#pragma once
// The console layer's hold on the platform: the display memory, the keyboard model, the sound
// player, the clock, and the one place where polling and waiting happen.
#include <cstdint>

#include "console/keyboard.h"
#include "console/sound_player.h"
#include "platform/platform.h"

namespace console {

// Thrown to end the program at once (Ctrl+C in a line input, a closed window, the end of a script).
struct ProgramEnd {
  int status = 0;
};

class Host {
 public:
  explicit Host(platform::Platform& platform);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  platform::Frame& frame() { return frame_; }
  const platform::Frame& frame() const { return frame_; }
  // The display memory changed: the next poll presents it.
  void markDirty() { dirty_ = true; }

  // The platform clock in microseconds; reading it also steps a clock-driven sound player.
  int64_t now();

  // One poll: presents a changed screen, takes the key presses that came, steps the sound player.
  // Throws ProgramEnd when the platform asks the program to end.
  void pump();
  // Gives the rest of a poll that found nothing to the system.
  void idle() { platform_.idle(); }
  // An empty counting loop of `steps` steps (0.5 ms each, on any backend).
  void countSteps(int64_t steps);

  // Between two steps of the program: runs the break handler for a waiting press.
  void serviceBreak() { keyboard_.serviceTrap(); }

  Keyboard& keyboard() { return keyboard_; }
  SoundPlayer& player() { return player_; }
  platform::Platform& platform() { return platform_; }

  static constexpr int64_t kMicrosPerCountStep = 500;

 private:
  platform::Platform& platform_;
  platform::Frame frame_{};
  bool dirty_ = true;
  Keyboard keyboard_;
  SoundPlayer player_;
};

}  // namespace console

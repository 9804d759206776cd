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
  // The screen as it stands is the program's last word (Ctrl+C's "*Break*"): see showLastScreen.
  bool lastScreenStays = false;
};

class Host {
 public:
  explicit Host(platform::Platform& platform);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  platform::Frame& frame() { return frame_; }
  const platform::Frame& frame() const { return frame_; }
  // The display memory changed: the next poll presents it. Whoever writes the display memory calls
  // this (or markPixelsDirty) afterwards. On the text screen only the graphics routines draw pixels,
  // and they say so with markPixelsDirty.
  void markDirty() {
    dirty_ = true;
    if (frame_.mode == platform::ScreenMode::Graphics) pixelsBlank_ = false;
  }
  void markPixelsDirty() {
    dirty_ = true;
    pixelsBlank_ = false;
  }
  // Sets every pixel to 0. The fill is left out when nothing can have drawn since the last one.
  void clearPixels();

  // The platform clock in microseconds; reading it also steps the sound player up to it.
  int64_t now();

  // One poll: presents a changed screen, takes the key presses that came, steps the sound player,
  // hands the backend its sound and lets it refresh the display.
  // Throws ProgramEnd when the platform asks the program to end.
  void pump();
  // The program is ending on this screen: presents it and lets the player read it (up to
  // kLastScreenMicros, less when a key goes down or the window is closed).
  void showLastScreen();
  static constexpr int64_t kLastScreenMicros = 3'000'000;
  // Gives the rest of a poll that found nothing to the system, until `wait.untilMicros` at the
  // latest and never past the sound player's next change (the backend must hear of the entry that
  // starts then); with `wait.poll` the backend returns at once. A pass in which the break handler
  // ran does not repeat the ones before.
  void idle(platform::Wait wait);
  // An empty counting loop of `steps` steps (0.5 ms each, on any backend); the sound plays on.
  void countSteps(int64_t steps);

  // Between two steps of the program: runs the break handler for a waiting press.
  void serviceBreak();

  Keyboard& keyboard() { return keyboard_; }
  SoundPlayer& player() { return player_; }
  platform::Platform& platform() { return platform_; }

  static constexpr int64_t kMicrosPerCountStep = 500;

 private:
  platform::Platform& platform_;
  platform::Frame frame_{};
  bool dirty_ = true;
  bool breakServiced_ = false;  // the break handler ran since the last idle
  bool pixelsBlank_ = false;    // no pixel can have been drawn since clearPixels
  Keyboard keyboard_;
  SoundPlayer player_;
};

}  // namespace console

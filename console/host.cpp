#include "console/host.h"

#include <algorithm>

namespace console {

Host::Host(platform::Platform& platform) : platform_(platform), player_(platform) {}

int64_t Host::now() {
  const int64_t micros = platform_.clockMicros();
  player_.advanceTo(micros);
  return micros;
}

void Host::pump() {
  if (dirty_) {
    dirty_ = false;
    platform_.present(frame_);
  }
  platform_.pollKeys(keyboard_);
  platform_.feedAudio(now());
  platform_.refreshDisplay();
  if (auto status = platform_.quitRequested()) throw ProgramEnd{*status};
}

void Host::clearPixels() {
  if (!pixelsBlank_) frame_.pixels.fill(0);
  pixelsBlank_ = true;
  dirty_ = true;
}

void Host::idle(platform::Wait wait) {
  wait.untilMicros = std::min(wait.untilMicros, player_.nextChangeMicros());
  if (breakServiced_) wait.repeats = false;
  breakServiced_ = false;
  platform_.idle(wait);
}

void Host::serviceBreak() {
  if (!keyboard_.trapPending()) return;
  keyboard_.serviceTrap();
  breakServiced_ = true;
}

void Host::showLastScreen() {
  if (dirty_) {
    dirty_ = false;
    platform_.present(frame_);
  }
  platform_.showLastScreen(kLastScreenMicros);
}

void Host::countSteps(int64_t steps) {
  if (steps <= 0) return;
  pump();
  // The sleep is cut at every change of the sound player, so that the backend hears of each entry
  // as it starts. The pieces add up to the whole: the clock moves exactly as by one sleep.
  int64_t at = player_.clockMicros();
  int64_t left = steps * kMicrosPerCountStep;
  while (left > 0) {
    player_.advanceTo(at);
    platform_.feedAudio(at);
    const int64_t change = player_.nextChangeMicros();
    const int64_t piece = change == platform::Wait::kNever ? left : std::min(left, change - at);
    platform_.sleepMicros(piece);
    at += piece;
    left -= piece;
  }
  pump();
}

}  // namespace console

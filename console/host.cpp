#include "console/host.h"

namespace console {

Host::Host(platform::Platform& platform) : platform_(platform), player_(platform) {}

int64_t Host::now() {
  int64_t micros = platform_.clockMicros();
  if (player_.clockDriven()) player_.advanceTo(micros);
  return micros;
}

void Host::pump() {
  if (dirty_) {
    dirty_ = false;
    platform_.present(frame_);
  }
  platform_.pollKeys(keyboard_);
  now();
  if (auto status = platform_.quitRequested()) throw ProgramEnd{*status};
}

void Host::countSteps(int64_t steps) {
  if (steps <= 0) return;
  pump();
  platform_.sleepMicros(steps * kMicrosPerCountStep);
  pump();
}

}  // namespace console

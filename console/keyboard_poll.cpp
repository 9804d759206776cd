// The keyboard poll, the bell and the break trap.
#include <utility>

#include "console/console.h"

namespace console {

std::string Console::inkey() { return takeKey({platform::Wait::kNever, false, true}); }

std::string Console::waitKey() {
  for (;;) {
    std::string key = takeKey({});
    if (!key.empty()) return key;
  }
}

std::string Console::waitKeyPass() { return takeKey({}); }

std::string Console::takeKey(const platform::Wait& ifNone) {
  host_.serviceBreak();  // a waiting break press is answered between two steps, here before the poll
  host_.pump();
  const std::optional<platform::KeyEvent> key = host_.keyboard().take();
  if (!key) {
    host_.idle(ifNone);
    return {};
  }
  if (key->character != 0) return std::string(1, static_cast<char>(key->character));
  return std::string{'\0', static_cast<char>(key->scanCode)};
}

bool Console::waitKeyUntil(int64_t endMicros) {
  // Each pass reads the clock, then looks for a key like the others.
  while (host_.now() < endMicros) {
    if (!takeKey({endMicros, true}).empty()) return true;
  }
  return false;
}

void Console::beep() {
  // The bell waits for the sound player so that it never cuts into a tone or a tune.
  while (!host_.player().idle()) {
    host_.pump();
    if (host_.player().idle()) break;
    host_.idle({platform::Wait::kNever, true});
  }
  host_.platform().soundEvent({platform::SoundEvent::Kind::Bell, 0, 0, host_.now()});
}

void Console::trapBreak(uint8_t shift, uint8_t scanCode, std::function<void()> handler) {
  host_.keyboard().setTrap(shift, scanCode, std::move(handler));
}

}  // namespace console

#pragma once
// Browser keyboard events to the console's key presses, the same codes, scan codes and shift
// states as the window gives. Pure functions of the events' fields, so the whole table is checked
// natively, without a browser.
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace platform::web {

// The fields of a DOM KeyboardEvent that matter here.
struct DomKey {
  std::string_view code;  // the physical key: "KeyA", "Enter", "Numpad7", "Pause"...
  std::string_view key;   // what the layout makes of it: "a", "Enter", "Home", "Dead"...
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool altGraph = false;  // getModifierState("AltGraph"): AltGr, which some systems report as Ctrl+Alt
  bool numLock = false;
  bool capsLock = false;
  bool repeat = false;
};

uint8_t shiftBits(const DomKey& key);

struct KeyMapping {
  enum class Action : uint8_t {
    Type,              // a key that types (or starts a dead-key sequence): its character comes from
                       // the text input, so the browser must go on and type it
    Deliver,           // `key` is a press for the console; the browser's own use of it is stopped
    ToggleFullscreen,  // Alt+Enter: handled by the page, never delivered
    Screenshot,        // Alt+S (not AltGr): the page saves the picture as a PNG file
    Pause,             // Pause without Ctrl: the page pauses the whole program until the next key
    Ignore,            // nothing for the console (a modifier alone, a key the game does not know)
  };
  Action action = Action::Ignore;
  KeyEvent key{};
};

// A key going down (or repeating).
KeyMapping mapKeyDown(const DomKey& key);

}  // namespace platform::web

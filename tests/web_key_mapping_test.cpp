// Browser keyboard events to the console's key presses, as a table: the same presses as the
// window's for the same keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "platform/web/private/key_mapping.h"

namespace {

using platform::KeyEvent;
using platform::web::DomKey;
using platform::web::KeyMapping;
using platform::web::mapKeyDown;
using Action = KeyMapping::Action;

// Checks how mapKeyDown turns a browser key-down into an action and, for Deliver, a key press.
// Both tests build their input with the same helper from a code, a key text and modifier bits. The
// first compares the mapping with a table; the second passes the mapped press on to a console
// keyboard with a Break trap set and counts how often the handler runs. The modifiers of the input
// and those of the expected press are separate sets of flags and must not be mixed.
constexpr uint8_t kShift = platform::kShift;
constexpr uint8_t kCtrl = platform::kCtrl;
constexpr uint8_t kAlt = platform::kAlt;
// The lock states travel in the same shift byte as the held keys, so Ctrl+Pause with Num Lock on
// is expected as kCtrl | kNum, not as kCtrl.
constexpr uint8_t kNum = platform::kNumLock;
constexpr uint8_t kCaps = platform::kCapsLock;

// Modifier flags of a case, as the event carries them.
enum Mods : unsigned { None = 0, S = 1, C = 2, A = 4, G = 8, N = 16, L = 32, R = 64 };

// Unpacks the modifier bits into the event's separate fields: C | A | G is 2 + 4 + 8 = 14, which
// sets ctrl, alt and altGraph and leaves the other four unset.
DomKey event(const char* code, const char* key, unsigned mods) {
  DomKey k;
  k.code = code;
  k.key = key;
  k.shift = mods & S;
  k.ctrl = mods & C;
  k.alt = mods & A;
  // This flag separates two presses that both report Ctrl and Alt: with it the S key types its
  // character, without it the same key is delivered as Ctrl+S, character 19.
  k.altGraph = mods & G;
  k.numLock = mods & N;
  k.capsLock = mods & L;
  // Alt+Enter depends on this: the first press (A) toggles full screen, while a repeat (A | R) is
  // ignored, so holding the keys does not switch back and forth.
  k.repeat = mods & R;
  return k;
}

// One row: the event going in, then the expected outcome. The last three fields are compared only
// when the action is Deliver; the other rows fill them with 0.
struct KeyCase {
  const char* name;
  // The key's position on the keyboard, while the next field is what the layout makes of it; they
  // differ in rows such as "KeyQ" with "a".
  const char* code;
  const char* key;
  // Takes the Mods bits, whereas the expected shift below takes the platform's flags.
  unsigned mods;
  Action action;
  // Stays 0 for keys without a character, such as F1 or the arrows, which are told apart by scan
  // code; Ctrl combinations that give a control character have it the other way round, with scan
  // code 0.
  uint8_t character;
  uint8_t scanCode;
  uint8_t shift;
};

TEST(WebKeyMapping, KeyDownTable) {
  // Control characters are the low five bits of the ASCII code: C is 0x43 and gives 3, [ is 0x5B
  // and gives 27. Ctrl+6 and Ctrl+- give 30 and 31, the values for ^ and _. With Ctrl, Left
  // changes from scan code 75 to 115, but Up keeps 72.
  const KeyCase cases[] = {
      {"Enter", "Enter", "Enter", None, Action::Deliver, 13, 28, 0},
      {"keypad Enter", "NumpadEnter", "Enter", N, Action::Deliver, 13, 28, kNum},
      {"Esc", "Escape", "Escape", None, Action::Deliver, 27, 1, 0},
      {"Backspace", "Backspace", "Backspace", None, Action::Deliver, 8, 14, 0},
      {"Tab", "Tab", "Tab", None, Action::Deliver, 9, 15, 0},
      {"Shift+Tab", "Tab", "Tab", S, Action::Deliver, 9, 15, kShift},
      {"Ctrl+A", "KeyA", "a", C, Action::Deliver, 1, 0, kCtrl},
      {"Ctrl+C", "KeyC", "c", C, Action::Deliver, 3, 0, kCtrl},
      {"Ctrl+Shift+Z", "KeyZ", "Z", C | S, Action::Deliver, 26, 0, kCtrl | kShift},
      {"Ctrl+T", "KeyT", "t", C, Action::Deliver, 20, 0, kCtrl},
      // The letter comes from the layout, not the key's position...
      {"Ctrl+A on the Q key", "KeyQ", "a", C, Action::Deliver, 1, 0, kCtrl},
      // ...unless the layout's key gives no Latin letter.
      {"Ctrl+C on a Cyrillic layout", "KeyC", "\xD1\x81", C, Action::Deliver, 3, 0, kCtrl},
      {"F1", "F1", "F1", None, Action::Deliver, 0, 59, 0},
      {"F5", "F5", "F5", None, Action::Deliver, 0, 63, 0},
      {"F10", "F10", "F10", None, Action::Deliver, 0, 68, 0},
      {"F11", "F11", "F11", None, Action::Deliver, 0, 133, 0},
      {"F12", "F12", "F12", None, Action::Deliver, 0, 134, 0},
      {"F13 is no key of ours", "F13", "F13", None, Action::Ignore, 0, 0, 0},
      {"Home", "Home", "Home", None, Action::Deliver, 0, 71, 0},
      {"Up", "ArrowUp", "ArrowUp", None, Action::Deliver, 0, 72, 0},
      {"PgUp", "PageUp", "PageUp", None, Action::Deliver, 0, 73, 0},
      {"Left", "ArrowLeft", "ArrowLeft", None, Action::Deliver, 0, 75, 0},
      {"Right", "ArrowRight", "ArrowRight", None, Action::Deliver, 0, 77, 0},
      {"End", "End", "End", None, Action::Deliver, 0, 79, 0},
      {"Down", "ArrowDown", "ArrowDown", None, Action::Deliver, 0, 80, 0},
      {"PgDn", "PageDown", "PageDown", None, Action::Deliver, 0, 81, 0},
      {"Ins", "Insert", "Insert", None, Action::Deliver, 0, 82, 0},
      {"Del", "Delete", "Delete", None, Action::Deliver, 0, 83, 0},
      {"Ctrl+Left", "ArrowLeft", "ArrowLeft", C, Action::Deliver, 0, 115, kCtrl},
      {"Ctrl+Right", "ArrowRight", "ArrowRight", C, Action::Deliver, 0, 116, kCtrl},
      {"Ctrl+End", "End", "End", C, Action::Deliver, 0, 117, kCtrl},
      {"Ctrl+Home", "Home", "Home", C, Action::Deliver, 0, 119, kCtrl},
      {"Ctrl+PgDn", "PageDown", "PageDown", C, Action::Deliver, 0, 118, kCtrl},
      {"Ctrl+PgUp", "PageUp", "PageUp", C, Action::Deliver, 0, 132, kCtrl},
      {"Ctrl+keypad 4 without Num Lock", "Numpad4", "ArrowLeft", C, Action::Deliver, 0, 115, kCtrl},
      {"Ctrl+Up keeps its code", "ArrowUp", "ArrowUp", C, Action::Deliver, 0, 72, kCtrl},
      {"Shift+Left", "ArrowLeft", "ArrowLeft", S, Action::Deliver, 0, 75, kShift},
      {"keypad 8 without Num Lock", "Numpad8", "ArrowUp", None, Action::Deliver, 0, 72, 0},
      {"keypad 1 without Num Lock", "Numpad1", "End", None, Action::Deliver, 0, 79, 0},
      {"keypad . without Num Lock", "NumpadDecimal", "Delete", None, Action::Deliver, 0, 83, 0},
      // With Num Lock the keypad types digits, which arrive as text.
      {"keypad 8 with Num Lock", "Numpad8", "8", N, Action::Type, 0, 0, 0},
      {"Break: Ctrl+Pause", "Pause", "Cancel", C, Action::Deliver, 0, 70, kCtrl},
      {"Break: Ctrl+Scroll Lock", "ScrollLock", "ScrollLock", C, Action::Deliver, 0, 70, kCtrl},
      {"Break with Num Lock", "Pause", "Cancel", C | N, Action::Deliver, 0, 70, kCtrl | kNum},
      {"Break with Caps Lock", "ScrollLock", "ScrollLock", C | L, Action::Deliver, 0, 70, kCtrl | kCaps},
      {"Pause alone pauses", "Pause", "Pause", None, Action::Pause, 0, 0, 0},
      {"Shift+Pause pauses too", "Pause", "Pause", S, Action::Pause, 0, 0, 0},
      {"Alt+S saves the picture", "KeyS", "s", A, Action::Screenshot, 0, 0, 0},
      {"Alt+S on a layout with S elsewhere", "KeyD", "s", A, Action::Screenshot, 0, 0, 0},
      {"AltGr+S types", "KeyS", "\xC3\x9F", C | A | G, Action::Type, 0, 0, 0},
      {"Ctrl+Alt+S is Ctrl+S", "KeyS", "s", C | A, Action::Deliver, 19, 0, kCtrl | kAlt},
      {"Scroll Lock alone", "ScrollLock", "ScrollLock", None, Action::Ignore, 0, 0, 0},
      {"Alt+Enter", "Enter", "Enter", A, Action::ToggleFullscreen, 0, 0, 0},
      {"Alt+keypad Enter", "NumpadEnter", "Enter", A, Action::ToggleFullscreen, 0, 0, 0},
      {"Alt+Enter held: switches once", "Enter", "Enter", A | R, Action::Ignore, 0, 0, 0},
      // Typing keys: their character comes through the text input, never twice.
      {"letter", "KeyA", "a", None, Action::Type, 0, 0, 0},
      {"Shift+letter", "KeyA", "A", S, Action::Type, 0, 0, 0},
      {"digit", "Digit1", "1", None, Action::Type, 0, 0, 0},
      {"space", "Space", " ", None, Action::Type, 0, 0, 0},
      {"accented letter of the layout", "BracketLeft", "\xC3\xA8", None, Action::Type, 0, 0, 0},
      {"dead key", "BracketLeft", "Dead", None, Action::Type, 0, 0, 0},
      {"AltGr symbol (reported as Ctrl+Alt)", "Semicolon", "@", C | A | G, Action::Type, 0, 0, 0},
      {"Shift alone", "ShiftLeft", "Shift", S, Action::Ignore, 0, 0, 0},
      {"Ctrl alone", "ControlLeft", "Control", C, Action::Ignore, 0, 0, 0},
      {"an input method's key", "KeyA", "Unidentified", None, Action::Ignore, 0, 0, 0},
      {"Ctrl+[", "BracketLeft", "[", C, Action::Deliver, 27, 0, kCtrl},
      {"Ctrl+\\", "Backslash", "\\", C, Action::Deliver, 28, 0, kCtrl},
      {"Ctrl+]", "BracketRight", "]", C, Action::Deliver, 29, 0, kCtrl},
      {"Ctrl+6", "Digit6", "6", C, Action::Deliver, 30, 0, kCtrl},
      {"Ctrl+-", "Minus", "-", C, Action::Deliver, 31, 0, kCtrl},
      {"Ctrl+digit", "Digit1", "1", C, Action::Ignore, 0, 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyMapping mapping = mapKeyDown(event(c.code, c.key, c.mods));
    EXPECT_EQ(mapping.action, c.action);
    // For the other actions the test leaves open what the key holds, so a caller should look at
    // the action first.
    if (c.action != Action::Deliver) continue;
    EXPECT_EQ(mapping.key.character, c.character);
    EXPECT_EQ(mapping.key.scanCode, c.scanCode);
    EXPECT_EQ(mapping.key.shift, c.shift);
  }
}

// The mapped Break reaches the game's trap (Ctrl, scan code 70) only with Num Lock and Caps Lock off.
TEST(WebKeyMapping, BreakCombinationsAgainstTheTrap) {
  struct Case {
    const char* name;
    const char* code;
    unsigned mods;
    bool trapped;
  };
  // A row is trapped only if the press carries Ctrl and nothing else: an added lock state or Shift
  // makes the shift byte differ from the trap's kCtrl.
  const Case cases[] = {
      {"Ctrl+Pause", "Pause", C, true},
      {"Ctrl+Scroll Lock", "ScrollLock", C, true},
      {"Ctrl+Pause, Num Lock on", "Pause", C | N, false},
      {"Ctrl+Scroll Lock, Caps Lock on", "ScrollLock", C | L, false},
      {"Ctrl+Shift+Pause", "Pause", C | S, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new keyboard for each row, so that no trap or press from an earlier row can affect the
    // count.
    console::Keyboard keyboard;
    // A count rather than a flag, so a handler that runs twice for one press fails as well.
    int handled = 0;
    keyboard.setTrap(kCtrl, 70, [&handled] { ++handled; });
    // The key text is "Pause" in every row, even for Scroll Lock, so the rows differ only in code
    // and modifiers.
    const KeyMapping mapping = mapKeyDown(event(c.code, "Pause", c.mods));
    // Without this check the untrapped rows could pass for the wrong reason, with a handler that
    // stayed silent because no Break was mapped at all.
    ASSERT_EQ(mapping.action, Action::Deliver);
    keyboard.keyDown(mapping.key);
    keyboard.serviceTrap();
    // Read after both keyboard calls, so the test does not pin down which of the two runs the
    // handler.
    EXPECT_EQ(handled, c.trapped ? 1 : 0);
  }
}

}  // namespace

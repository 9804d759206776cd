// SDL key and text events to the console's key presses, as a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "platform/sdl/private/key_mapping.h"

namespace {

using platform::KeyEvent;
using platform::sdl::KeyMapping;
using platform::sdl::mapKeyDown;
using Action = KeyMapping::Action;

// The expected values below join these bits with |, which gives an int. They have to stay
// constexpr, because only a constant that fits may go into a uint8_t field inside braces, so a row
// with kCtrl | kShift would not compile with plain variables.
constexpr uint8_t kShift = platform::kShift;
constexpr uint8_t kCtrl = platform::kCtrl;
constexpr uint8_t kAlt = platform::kAlt;
constexpr uint8_t kNum = platform::kNumLock;
constexpr uint8_t kCaps = platform::kCapsLock;

// One row of the key-down table: three inputs handed to mapKeyDown as they stand, then the answer
// expected. The last three fields count only when the action is Deliver; in other rows they are
// zeros that nothing reads.
struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  // SDL keeps a separate bit for the left and the right key of a pair, so rows use both sides:
  // Ctrl+A holds KMOD_LCTRL and Ctrl+C holds KMOD_RCTRL, and both expect the same kCtrl.
  uint16_t mod;
  Action action;
  // Zero marks a press without a character, and only then is the scan code compared. Ctrl with a
  // letter gives the letter's place in the alphabet: A is 1, S is 19, Z is 26.
  uint8_t character;
  uint8_t scanCode;  // checked only for presses without a character
  // Compared whole, so lock keys count too: keypad Enter pressed with KMOD_NUM must carry kNum
  // even though Num Lock does not change its character.
  uint8_t shift;
};

// Runs each row through mapKeyDown alone, with no window or SDL event involved. The rows cover the
// four things a key can do (be delivered, be ignored, pause, or give a front-end command) and the
// modifiers that move a key from one to another.
TEST(SdlKeyMapping, KeyDownTable) {
  // Neighbouring rows pin down the exceptions. F1 to F10 run from 59 to 68, but F11 and F12 jump
  // to 133 and 134. Ctrl turns Left from 75 into 115, yet leaves Up at 72. Ctrl+6 has a control
  // character, 30, while Ctrl+1 has none and is ignored. Left Alt with S takes a screenshot, right
  // Alt with S does not, and adding Ctrl to left Alt makes it the character 19.
  const KeyCase cases[] = {
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, Action::Deliver, 13, 0, 0},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, Action::Deliver, 13, 0, kNum},
      {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, Action::Deliver, 27, 0, 0},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, Action::Deliver, 8, 0, 0},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, Action::Deliver, 9, 0, 0},
      {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, Action::Deliver, 1, 0, kCtrl},
      {"Ctrl+C", SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL, Action::Deliver, 3, 0, kCtrl},
      {"Ctrl+Shift+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_RSHIFT, Action::Deliver, 26, 0, kCtrl | kShift},
      // The letter comes from the layout, not the key's position.
      {"Ctrl+A on the Q key", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, Action::Deliver, 1, 0, kCtrl},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, Action::Deliver, 0, 59, 0},
      {"F5", SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE, Action::Deliver, 0, 63, 0},
      {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, Action::Deliver, 0, 68, 0},
      {"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, Action::Deliver, 0, 133, 0},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, Action::Deliver, 0, 134, 0},
      {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, Action::Deliver, 0, 71, 0},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, Action::Deliver, 0, 72, 0},
      {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, Action::Deliver, 0, 73, 0},
      {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, Action::Deliver, 0, 75, 0},
      {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, Action::Deliver, 0, 77, 0},
      {"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, Action::Deliver, 0, 79, 0},
      {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, Action::Deliver, 0, 80, 0},
      {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, Action::Deliver, 0, 81, 0},
      {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, Action::Deliver, 0, 82, 0},
      {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, Action::Deliver, 0, 83, 0},
      {"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, Action::Deliver, 0, 115, kCtrl},
      {"Ctrl+Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LCTRL, Action::Deliver, 0, 116, kCtrl},
      {"Ctrl+End", SDL_SCANCODE_END, SDLK_END, KMOD_RCTRL, Action::Deliver, 0, 117, kCtrl},
      {"Ctrl+Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_RCTRL, Action::Deliver, 0, 119, kCtrl},
      {"Ctrl+PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_LCTRL, Action::Deliver, 0, 118, kCtrl},
      {"Ctrl+PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_LCTRL, Action::Deliver, 0, 132, kCtrl},
      {"Ctrl+keypad 4 without Num Lock", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_LCTRL, Action::Deliver, 0, 115, kCtrl},
      {"Ctrl+Up keeps its code", SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL, Action::Deliver, 0, 72, kCtrl},
      {"Shift+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LSHIFT, Action::Deliver, 0, 75, kShift},
      {"keypad 8 without Num Lock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, Action::Deliver, 0, 72, 0},
      {"keypad 1 without Num Lock", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NONE, Action::Deliver, 0, 79, 0},
      {"keypad . without Num Lock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, Action::Deliver, 0, 83, 0},
      // With Num Lock the keypad types digits, which arrive as text.
      {"keypad 8 with Num Lock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, Action::Ignore, 0, 0, 0},
      {"Break: Ctrl+Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, Action::Deliver, 0, 70, kCtrl},
      {"Break: Ctrl+Scroll Lock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_RCTRL, Action::Deliver, 0, 70,
       kCtrl},
      {"Break with Num Lock", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL | KMOD_NUM, Action::Deliver, 0, 70,
       kCtrl | kNum},
      {"Break with Caps Lock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_LCTRL | KMOD_CAPS, Action::Deliver, 0,
       70, kCtrl | kCaps},
      {"Pause alone", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, Action::Pause, 0, 0, 0},
      {"Shift+Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LSHIFT, Action::Pause, 0, 0, 0},
      {"Alt+Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LALT, Action::Pause, 0, 0, 0},
      {"Scroll Lock alone", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_NONE, Action::Ignore, 0, 0, 0},
      {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, Action::ToggleFullscreen, 0, 0, 0},
      {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT, Action::ToggleFullscreen, 0, 0, 0},
      {"Alt+S", SDL_SCANCODE_S, SDLK_s, KMOD_LALT, Action::Screenshot, 0, 0, 0},
      {"Alt+Shift+S", SDL_SCANCODE_S, SDLK_s, KMOD_LALT | KMOD_LSHIFT, Action::Screenshot, 0, 0, 0},
      {"Alt+S where the layout puts S elsewhere", SDL_SCANCODE_D, SDLK_s, KMOD_LALT, Action::Screenshot, 0, 0, 0},
      {"AltGr+S types its letter", SDL_SCANCODE_S, SDLK_s, KMOD_RALT, Action::Ignore, 0, 0, 0},
      {"Ctrl+Alt+S is Ctrl+S", SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL | KMOD_LALT, Action::Deliver, 19, 0, kCtrl | kAlt},
      // Typing keys: their character comes through text input, never twice.
      {"letter", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, Action::Ignore, 0, 0, 0},
      {"Shift+letter", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, Action::Ignore, 0, 0, 0},
      {"digit", SDL_SCANCODE_1, SDLK_1, KMOD_NONE, Action::Ignore, 0, 0, 0},
      {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, Action::Ignore, 0, 0, 0},
      {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, Action::Ignore, 0, 0, 0},
      {"Ctrl alone", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, Action::Ignore, 0, 0, 0},
      {"Ctrl+[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL, Action::Deliver, 27, 0, kCtrl},
      {"Ctrl+\\", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, KMOD_LCTRL, Action::Deliver, 28, 0, kCtrl},
      {"Ctrl+]", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, KMOD_LCTRL, Action::Deliver, 29, 0, kCtrl},
      {"Ctrl+6", SDL_SCANCODE_6, SDLK_6, KMOD_LCTRL, Action::Deliver, 30, 0, kCtrl},
      {"Ctrl+-", SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_LCTRL, Action::Deliver, 31, 0, kCtrl},
      {"Ctrl+digit", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, Action::Ignore, 0, 0, 0},
  };
  for (const KeyCase& c : cases) {
    // The rows share the same checks, so the name in the trace is what tells which one failed.
    SCOPED_TRACE(c.name);
    const KeyMapping mapping = mapKeyDown(c.scancode, c.keycode, c.mod);
    // EXPECT lets the loop go on after a mismatch, so one run reports every wrong row.
    EXPECT_EQ(mapping.action, c.action);
    // The key of any other action is not compared. Alt+Pause, for one, lists shift 0 although Alt
    // is down, and that zero is no claim about the mapping.
    if (c.action != Action::Deliver) continue;
    EXPECT_EQ(mapping.key.character, c.character);
    // Rows with a character list scan code 0 as a filler. Enter, for example, is delivered with
    // scan code 28, as the table shared with the web page checks, so comparing it here would fail.
    if (c.character == 0) {
      EXPECT_EQ(mapping.key.scanCode, c.scanCode);
    }
    EXPECT_EQ(mapping.key.shift, c.shift);
  }
}

// The mapped Break reaches the game's trap (Ctrl, scan code 70) only with Num Lock and Caps Lock off.
TEST(SdlKeyMapping, BreakCombinationsAgainstTheTrap) {
  // There is no keycode in this row: the test passes SDLK_UNKNOWN, so Break has to be recognised
  // from the scancode and the modifiers alone.
  struct Case {
    const char* name;
    SDL_Scancode scancode;
    uint16_t mod;
    bool trapped;
  };
  // The trap wants exactly kCtrl. With Num Lock on the press carries kCtrl | kNum, which is a
  // different state, and an added Shift spoils the match in the same way. Scroll Lock has no bit
  // in the shift state, so Ctrl+Pause still matches while it is on.
  const Case cases[] = {
      {"Ctrl+Pause", SDL_SCANCODE_PAUSE, KMOD_LCTRL, true},
      {"Ctrl+Scroll Lock", SDL_SCANCODE_SCROLLLOCK, KMOD_RCTRL, true},
      {"Ctrl+Pause, Scroll Lock on", SDL_SCANCODE_PAUSE, KMOD_LCTRL | KMOD_SCROLL, true},
      {"Ctrl+Pause, Num Lock on", SDL_SCANCODE_PAUSE, KMOD_LCTRL | KMOD_NUM, false},
      {"Ctrl+Scroll Lock, Num Lock on", SDL_SCANCODE_SCROLLLOCK, KMOD_LCTRL | KMOD_NUM, false},
      {"Ctrl+Pause, Caps Lock on", SDL_SCANCODE_PAUSE, KMOD_LCTRL | KMOD_CAPS, false},
      {"Ctrl+Shift+Pause", SDL_SCANCODE_PAUSE, KMOD_LCTRL | KMOD_LSHIFT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new keyboard for each row keeps a press or a trap of one row from being counted in the
    // next.
    console::Keyboard keyboard;
    int handled = 0;
    // The handler holds a reference to this row's counter, so it may run only while the row's
    // variables are alive.
    keyboard.setTrap(kCtrl, 70, [&handled] { ++handled; });
    const KeyMapping mapping = mapKeyDown(c.scancode, SDLK_UNKNOWN, c.mod);
    // All rows are delivered, trapped or not; what differs is the shift state. ASSERT ends the
    // whole test here, since the key of an undelivered mapping would make the trap check
    // meaningless.
    ASSERT_EQ(mapping.action, Action::Deliver);
    // The press has to be in the keyboard before serviceTrap is called, and the counter is read
    // only after both.
    keyboard.keyDown(mapping.key);
    keyboard.serviceTrap();
    // Comparing with exactly 1 also catches a handler that runs twice for one press.
    EXPECT_EQ(handled, c.trapped ? 1 : 0);
  }
}

// Checks the modifier translation by itself, so a wrong bit shows up here apart from the choice of
// action and character.
TEST(SdlKeyMapping, ShiftStateBits) {
  struct Case {
    uint16_t mod;
    uint8_t bits;
  };
  // Each console bit is tried alone before the last row joins all five, so a bit that is lost or
  // swapped can be told from one that fails only in company.
  const Case cases[] = {
      {KMOD_NONE, 0},
      {KMOD_LSHIFT, kShift},
      {KMOD_RSHIFT, kShift},
      {KMOD_LSHIFT | KMOD_RSHIFT, kShift},  // the two Shift keys count as one
      {KMOD_LCTRL | KMOD_RCTRL, kCtrl},
      {KMOD_LALT, kAlt},
      {KMOD_RALT, kAlt},
      {KMOD_NUM, kNum},
      {KMOD_CAPS, kCaps},
      {KMOD_SCROLL | KMOD_MODE | KMOD_GUI, 0},  // not part of the shift state
      {KMOD_LSHIFT | KMOD_LCTRL | KMOD_LALT | KMOD_NUM | KMOD_CAPS, kShift | kCtrl | kAlt | kNum | kCaps},
  };
  for (const Case& c : cases) {
    // These rows have no name, so the trace shows the modifier value as a decimal number: the Num
    // Lock row appears as 4096.
    SCOPED_TRACE(c.mod);
    EXPECT_EQ(platform::sdl::shiftBits(c.mod), c.bits);
  }
}

}  // namespace

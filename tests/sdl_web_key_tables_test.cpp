// The window and the page give the game the same press for the same key: one table of key presses,
// each as SDL reports it and as the browser does, through both mappings.
#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/sdl/private/key_mapping.h"
#include "platform/web/private/key_mapping.h"

namespace {

// The rows use these bits for two purposes: as the shift state a press must carry, and as the
// source of the page's four modifier flags. Caps Lock is in neither, so it has no short name here.
constexpr uint8_t kShift = platform::kShift;
constexpr uint8_t kCtrl = platform::kCtrl;
constexpr uint8_t kAlt = platform::kAlt;
constexpr uint8_t kNum = platform::kNumLock;

// What a key does in both front ends: a press for the game, a command of the front end, or nothing
// (a typing key's character comes as text in both).
enum class Effect : uint8_t { Press, Nothing, ToggleFullscreen, Screenshot, Pause };

// One key press told twice, as SDL and as the browser describe it, with the single result both
// must give. Rows whose effect is not Press leave the press empty, and it is not compared.
struct Case {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  // Has to name the same held keys as domShift, for nothing in the test derives one from the
  // other: KMOD_LCTRL | KMOD_LSHIFT goes with kCtrl | kShift.
  uint16_t sdlMod;
  // The code names the physical key and domKey what it gives under the layout and locks. Ctrl+A on
  // the Q key is KeyQ with a, and Numpad8 comes with ArrowUp or with 8 depending on Num Lock.
  const char* domCode;
  const char* domKey;
  uint8_t domShift;  // the console's shift bits, as the page's flags give them
  Effect effect;
  // Filled in the order character, scan code, shift: {13, 28, 0} is Enter.
  platform::KeyEvent press;
};

// The two mappings have Action types of their own that cannot be compared, so each is brought to
// Effect by an overload of this function. With no default case, a compiler that checks switches
// can point out an action added later.
Effect effectOf(platform::sdl::KeyMapping::Action action) {
  using Action = platform::sdl::KeyMapping::Action;
  switch (action) {
    case Action::Deliver: return Effect::Press;
    case Action::ToggleFullscreen: return Effect::ToggleFullscreen;
    case Action::Screenshot: return Effect::Screenshot;
    case Action::Pause: return Effect::Pause;
    case Action::Ignore: break;
  }
  return Effect::Nothing;
}

// The page has one action more, Type. It falls together with Ignore, so this table does not tell a
// key that types from one that does nothing: the letter a and Shift alone both expect Nothing.
Effect effectOf(platform::web::KeyMapping::Action action) {
  using Action = platform::web::KeyMapping::Action;
  switch (action) {
    case Action::Deliver: return Effect::Press;
    case Action::ToggleFullscreen: return Effect::ToggleFullscreen;
    case Action::Screenshot: return Effect::Screenshot;
    case Action::Pause: return Effect::Pause;
    case Action::Type:
    case Action::Ignore: break;
  }
  return Effect::Nothing;
}

// Each front end is compared with the expected row and not only with the other, so two mappings
// that are wrong in the same way still fail.
TEST(KeyTables, TheWindowAndThePageGiveTheSamePresses) {
  const Case cases[] = {
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, "Enter", "Enter", 0, Effect::Press, {13, 28, 0}},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, "NumpadEnter", "Enter", kNum, Effect::Press, {13, 28, kNum}},
      {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, "Escape", "Escape", 0, Effect::Press, {27, 1, 0}},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, "Backspace", "Backspace", 0, Effect::Press, {8, 14, 0}},
      {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, "Tab", "Tab", kShift, Effect::Press, {9, 15, kShift}},
      {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, "KeyA", "a", kCtrl, Effect::Press, {1, 0, kCtrl}},
      {"Ctrl+Shift+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, "KeyZ", "Z", kCtrl | kShift, Effect::Press, {26, 0, kCtrl | kShift}},
      {"Ctrl+A on the Q key", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, "KeyQ", "a", kCtrl, Effect::Press, {1, 0, kCtrl}},
      {"Ctrl+[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL, "BracketLeft", "[", kCtrl, Effect::Press, {27, 0, kCtrl}},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, "F1", "F1", 0, Effect::Press, {0, 59, 0}},
      {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, "F10", "F10", 0, Effect::Press, {0, 68, 0}},
      {"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, "F11", "F11", 0, Effect::Press, {0, 133, 0}},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, "F12", "F12", 0, Effect::Press, {0, 134, 0}},
      {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, "Home", "Home", 0, Effect::Press, {0, 71, 0}},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, "ArrowUp", "ArrowUp", 0, Effect::Press, {0, 72, 0}},
      {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, "PageUp", "PageUp", 0, Effect::Press, {0, 73, 0}},
      {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, "ArrowLeft", "ArrowLeft", 0, Effect::Press, {0, 75, 0}},
      {"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, "End", "End", 0, Effect::Press, {0, 79, 0}},
      {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, "PageDown", "PageDown", 0, Effect::Press, {0, 81, 0}},
      {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, "Insert", "Insert", 0, Effect::Press, {0, 82, 0}},
      {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, "Delete", "Delete", 0, Effect::Press, {0, 83, 0}},
      {"Ctrl+Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LCTRL, "ArrowRight", "ArrowRight", kCtrl, Effect::Press, {0, 116, kCtrl}},
      {"Ctrl+PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_LCTRL, "PageUp", "PageUp", kCtrl, Effect::Press, {0, 132, kCtrl}},
      {"keypad 8 without Num Lock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, "Numpad8", "ArrowUp", 0, Effect::Press, {0, 72, 0}},
      {"Ctrl+Pause is Break", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, "Pause", "Pause", kCtrl, Effect::Press, {0, 70, kCtrl}},
      {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, "Pause", "Pause", 0, Effect::Pause, {}},
      {"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, "Enter", "Enter", kAlt, Effect::ToggleFullscreen, {}},
      {"Alt+S", SDL_SCANCODE_S, SDLK_s, KMOD_LALT, "KeyS", "s", kAlt, Effect::Screenshot, {}},
      {"a letter types", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "KeyA", "a", 0, Effect::Nothing, {}},
      {"keypad 8 with Num Lock types", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "Numpad8", "8", kNum, Effect::Nothing, {}},
      {"Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, "ShiftLeft", "Shift", kShift, Effect::Nothing, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::sdl::KeyMapping window = platform::sdl::mapKeyDown(c.scancode, c.keycode, c.sdlMod);
    platform::web::DomKey dom;
    dom.code = c.domCode;
    dom.key = c.domKey;
    // Spreads the bits over the browser's separate flags: kCtrl | kShift sets ctrl and shift and
    // leaves alt and numLock false.
    dom.shift = (c.domShift & kShift) != 0;
    dom.ctrl = (c.domShift & kCtrl) != 0;
    dom.alt = (c.domShift & kAlt) != 0;
    dom.numLock = (c.domShift & kNum) != 0;
    const platform::web::KeyMapping page = platform::web::mapKeyDown(dom);
    // Window first, page second, on separate lines, so the failing line tells which front end is
    // wrong.
    EXPECT_EQ(effectOf(window.action), c.effect);
    EXPECT_EQ(effectOf(page.action), c.effect);
    if (c.effect != Effect::Press) continue;
    // The window's key is checked before the page's. The messages from the loop do not say which
    // one was at fault, only the row.
    for (const platform::KeyEvent& got : {window.key, page.key}) {
      EXPECT_EQ(got.character, c.press.character);
      // Here the scan code counts even when there is a character: 28 for Enter, but 0 for Ctrl
      // with a letter or a bracket.
      EXPECT_EQ(got.scanCode, c.press.scanCode);
      EXPECT_EQ(got.shift, c.press.shift);
    }
  }
}

}  // namespace

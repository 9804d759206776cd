#pragma once
// SDL key and text events to the console's key presses. Pure functions of the event's fields,
// so the whole table can be checked without a window.
#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::sdl {

// The console's shift bits from SDL's modifier state (the two Shift keys count as one).
uint8_t shiftBits(uint16_t sdlMod);

struct KeyMapping {
  enum class Action : uint8_t {
    Drop,              // nothing for the console (or the character comes as text input)
    Deliver,           // `key` is a press for the console
    ToggleFullscreen,  // Alt+Enter: handled by the window, never delivered
    Screenshot,        // Alt+S (the left Alt, so that AltGr keeps its letters): the same
    Pause,             // Pause without Ctrl: the window pauses the whole program
  };
  Action action = Action::Drop;
  KeyEvent key{};
};

// A key going down (or repeating). Keys that type a character are dropped here: their character
// arrives through text input. Enter, Esc, Backspace, Tab and Ctrl with a letter carry their
// control code; cursor, editing and function keys carry their scan code; Ctrl+Pause and
// Ctrl+Scroll Lock are Break (scan code 70).
KeyMapping mapKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t sdlMod);

// Typed text (UTF-8) to presses with code-page-437 characters; characters without a code there
// and control characters are dropped.
std::vector<KeyEvent> mapTextInput(const std::string& utf8, uint16_t sdlMod);

}  // namespace platform::sdl

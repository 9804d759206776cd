#pragma once
// SDL key and text events to the console's key presses. Pure functions of the event's fields,
// so the whole table can be checked without a window.
#include <SDL2/SDL_keyboard.h>

#include <cstdint>

#include "platform/platform.h"

namespace platform::sdl {

// The console's shift bits from SDL's modifier state (the two Shift keys count as one).
uint8_t shiftBits(uint16_t sdlMod);

struct KeyMapping {
  enum class Action : uint8_t {
    Ignore,            // nothing for the console (a typing key's character comes as text input)
    Deliver,           // `key` is a press for the console
    ToggleFullscreen,  // Alt+Enter: handled by the window, never delivered
    Screenshot,        // Alt+S (the left Alt, so that AltGr keeps its letters): the same
    Pause,             // Pause without Ctrl: the window pauses the whole program
  };
  Action action = Action::Ignore;
  KeyEvent key{};
};

// A key going down (or repeating). Keys that type a character are ignored here: their character
// arrives through text input (platform::keys::textKeys). Enter, Esc, Backspace, Tab and Ctrl with a letter carry their
// control code; cursor, editing and function keys carry their scan code; Ctrl+Pause and
// Ctrl+Scroll Lock are Break (scan code 70).
KeyMapping mapKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t sdlMod);

}  // namespace platform::sdl

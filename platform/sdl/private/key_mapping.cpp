#include "platform/sdl/private/key_mapping.h"

#include "platform/scan_codes.h"

namespace platform::sdl {

namespace {

KeyMapping deliver(uint8_t character, uint8_t scanCode, uint8_t shift) {
  return {KeyMapping::Action::Deliver, KeyEvent{character, scanCode, shift}};
}

// Scan codes of the editing and cursor keys, on the main block and on the keypad without Num Lock.
uint8_t navigationScanCode(SDL_Scancode scancode, bool numLock) {
  switch (scancode) {
    case SDL_SCANCODE_HOME: return scan::kHome;
    case SDL_SCANCODE_UP: return scan::kUp;
    case SDL_SCANCODE_PAGEUP: return scan::kPgUp;
    case SDL_SCANCODE_LEFT: return scan::kLeft;
    case SDL_SCANCODE_RIGHT: return scan::kRight;
    case SDL_SCANCODE_END: return scan::kEnd;
    case SDL_SCANCODE_DOWN: return scan::kDown;
    case SDL_SCANCODE_PAGEDOWN: return scan::kPgDn;
    case SDL_SCANCODE_INSERT: return scan::kIns;
    case SDL_SCANCODE_DELETE: return scan::kDel;
    default: break;
  }
  // With Num Lock on the keypad types digits, which come as text input.
  if (numLock) return 0;
  switch (scancode) {
    case SDL_SCANCODE_KP_7: return scan::kHome;
    case SDL_SCANCODE_KP_8: return scan::kUp;
    case SDL_SCANCODE_KP_9: return scan::kPgUp;
    case SDL_SCANCODE_KP_4: return scan::kLeft;
    case SDL_SCANCODE_KP_6: return scan::kRight;
    case SDL_SCANCODE_KP_1: return scan::kEnd;
    case SDL_SCANCODE_KP_2: return scan::kDown;
    case SDL_SCANCODE_KP_3: return scan::kPgDn;
    case SDL_SCANCODE_KP_0: return scan::kIns;
    case SDL_SCANCODE_KP_PERIOD: return scan::kDel;
    default: return 0;
  }
}

uint8_t functionKeyScanCode(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
    return static_cast<uint8_t>(scan::kF1 + (scancode - SDL_SCANCODE_F1));
  }
  if (scancode == SDL_SCANCODE_F11) return scan::kF11;
  if (scancode == SDL_SCANCODE_F12) return scan::kF12;
  return 0;
}

}  // namespace

uint8_t shiftBits(uint16_t sdlMod) {
  uint8_t bits = 0;
  if (sdlMod & KMOD_SHIFT) bits |= kShift;
  if (sdlMod & KMOD_CTRL) bits |= kCtrl;
  if (sdlMod & KMOD_ALT) bits |= kAlt;
  if (sdlMod & KMOD_NUM) bits |= kNumLock;
  if (sdlMod & KMOD_CAPS) bits |= kCapsLock;
  return bits;
}

KeyMapping mapKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, uint16_t sdlMod) {
  const uint8_t shift = shiftBits(sdlMod);
  const bool ctrl = (shift & kCtrl) != 0;
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  if (enter && (shift & kAlt)) return {KeyMapping::Action::ToggleFullscreen, {}};
  if (keycode == SDLK_s && (sdlMod & KMOD_LALT) && !ctrl) return {KeyMapping::Action::Screenshot, {}};
  if (ctrl && (scancode == SDL_SCANCODE_PAUSE || scancode == SDL_SCANCODE_SCROLLLOCK)) {
    return deliver(0, scan::kBreak, shift);
  }
  if (scancode == SDL_SCANCODE_PAUSE) return {KeyMapping::Action::Pause, {}};
  if (enter) return deliver(13, scan::kEnter, shift);
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE: return deliver(27, scan::kEsc, shift);
    case SDL_SCANCODE_BACKSPACE: return deliver(8, scan::kBackspace, shift);
    case SDL_SCANCODE_TAB: return deliver(9, scan::kTab, shift);
    default: break;
  }
  if (uint8_t code = navigationScanCode(scancode, (shift & kNumLock) != 0)) {
    return deliver(0, ctrl ? scan::withCtrl(code) : code, shift);
  }
  if (uint8_t code = functionKeyScanCode(scancode)) return deliver(0, code, shift);
  // Text input gives nothing while Ctrl is held, so Ctrl with a letter is read here, by the
  // letter that the layout puts on the key.
  if (ctrl && keycode >= SDLK_a && keycode <= SDLK_z) return deliver(static_cast<uint8_t>(keycode - SDLK_a + 1), 0, shift);
  if (ctrl) {
    // The other control codes sit where a PC keyboard has them: Ctrl with [ \ ] 6 and -.
    switch (keycode) {
      case SDLK_LEFTBRACKET: return deliver(27, 0, shift);
      case SDLK_BACKSLASH: return deliver(28, 0, shift);
      case SDLK_RIGHTBRACKET: return deliver(29, 0, shift);
      case SDLK_6: return deliver(30, 0, shift);
      case SDLK_MINUS: return deliver(31, 0, shift);
      default: break;
    }
  }
  return {};
}

}  // namespace platform::sdl

#pragma once
// The scan codes of the keys the program tells apart by scan code alone: one table for the line
// editor, the game's break trap, the headless script's key names and the window's key mapping.
#include <cstdint>

namespace platform::scan {

inline constexpr uint8_t kEsc = 1, kBackspace = 14, kTab = 15, kEnter = 28;
inline constexpr uint8_t kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;  // F1-F10 are 59-68
inline constexpr uint8_t kBreak = 70;
// The Pause key: with Ctrl it is Break; alone it pauses the whole program and never reaches it.
inline constexpr uint8_t kPause = 69;
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
inline constexpr uint8_t kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118;
inline constexpr uint8_t kCtrlHome = 119, kCtrlPgUp = 132;

// The code a key reports with Ctrl held: the cursor keys with a Ctrl form have their own,
// every other key keeps its code.
constexpr uint8_t withCtrl(uint8_t scanCode) {
  switch (scanCode) {
    case kLeft: return kCtrlLeft;
    case kRight: return kCtrlRight;
    case kEnd: return kCtrlEnd;
    case kHome: return kCtrlHome;
    case kPgDn: return kCtrlPgDn;
    case kPgUp: return kCtrlPgUp;
    default: return scanCode;
  }
}

// Function keys, plain and with Shift, Ctrl or Alt (84-113), and F11, F12 with theirs (133-140).
constexpr bool isFunctionKey(uint8_t scanCode) {
  return (scanCode >= kF1 && scanCode <= kF10) || (scanCode >= 84 && scanCode <= 113) ||
         (scanCode >= kF11 && scanCode <= 140);
}

}  // namespace platform::scan

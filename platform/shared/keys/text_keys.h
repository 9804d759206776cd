#pragma once
// Typed text as the console's key presses, for every backend that receives text (the window's
// text input, the page's input, a terminal's bytes once its key sequences are taken out).
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::keys {

// Text (UTF-8) to presses with code-page-437 characters and `shift`, the shift state of the key
// that typed it. Characters without a code there, control characters (keys such as Enter and Tab
// come from key events, never from text) and malformed bytes are dropped.
std::vector<KeyEvent> textKeys(std::string_view utf8, uint8_t shift);

}  // namespace platform::keys

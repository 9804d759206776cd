/*
 * Walks the text one decoded character at a time, decodeUtf8 moving the position on, and appends a
 * press for each character kept, in text order.
 */
#include "platform/shared/keys/text_keys.h"

#include "platform/shared/text/cp437.h"

namespace platform::keys {

std::vector<KeyEvent> textKeys(std::string_view utf8, uint8_t shift) {
  std::vector<KeyEvent> keys;
  size_t position = 0;
  while (position < utf8.size()) {
    const char32_t character = cp437::decodeUtf8(utf8, position);
    if (character < 0x20 || character == 0x7F) continue;
    if (auto code = cp437::fromUnicode(character); code && *code != 0) keys.push_back(KeyEvent{*code, 0, shift});
  }
  return keys;
}

}  // namespace platform::keys

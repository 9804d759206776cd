// Typed text to key presses, as the window's text input and the page's input both hand it over.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/shared/keys/text_keys.h"

namespace {

using platform::KeyEvent;

// Runs a table of UTF-8 strings through textKeys and compares the presses with the expected code
// page 437 bytes. The shift passed in must come back on each press, whatever the character, and
// the scan code must be 0. Characters without a code, control characters and malformed bytes give
// no press, and the text around them still comes through in order.
TEST(TextKeys, TextToCodePage437WithTheShiftOfItsKey) {
  struct Case {
    const char* name;
    std::string utf8;
    uint8_t shift;
    std::vector<uint8_t> codes;
  };
  // A hex escape takes in every hex digit after it, so "\xFF" and "b" must stay two literals; z is
  // no hex digit and can follow directly.
  const Case cases[] = {
      {"ASCII letter", "a", 0, {'a'}},
      {"shifted letter", "A", platform::kShift, {'A'}},
      {"digits from the keypad", "7", platform::kNumLock, {'7'}},
      {"ASCII run", "Ab 1", platform::kShift, {'A', 'b', ' ', '1'}},
      {"a with acute", "\xC3\xA1", 0, {0xA0}},
      {"e with grave", "\xC3\xA8", 0, {0x8A}},
      {"o with grave", "\xC3\xB2", 0, {0x95}},
      {"u with grave", "\xC3\xB9", 0, {0x97}},
      {"pound sign", "\xC2\xA3", 0, {0x9C}},
      {"Italian accents (composed or typed)", "\xC3\xA0\xC3\xA8\xC3\xA9\xC3\xAC\xC3\xB2\xC3\xB9", 0, {133, 138, 130, 141, 149, 151}},
      {"a composed run", "p\xC3\xA0!", 0, {'p', 0x85, '!'}},
      {"a whole word from an on-screen keyboard", "Nicol\xC3\xB2", platform::kShift, {'N', 'i', 'c', 'o', 'l', 149}},
      {"no code: euro sign", "\xE2\x82\xAC", 0, {}},
      {"no code: CJK", "\xE4\xB8\xAD", 0, {}},
      {"characters without a code among others", "\xE2\x82\xAC" "x\xF0\x9F\x90\x8E", 0, {'x'}},
      {"control characters come from key events", "\t\r\x1B\x7F", 0, {}},
      {"control characters among letters", "a\tb\nc\x7F", 0, {'a', 'b', 'c'}},
      {"malformed bytes", "\xFF" "b", 0, {'b'}},
      {"malformed bytes before a letter", "\xFFz", 0, {'z'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> codes;
    for (const KeyEvent& key : platform::keys::textKeys(c.utf8, c.shift)) {
      codes.push_back(key.character);
      EXPECT_EQ(key.scanCode, 0);
      EXPECT_EQ(key.shift, c.shift);
    }
    // Comparing whole vectors also catches a missing or extra press, which the checks inside the
    // loop cannot see.
    EXPECT_EQ(codes, c.codes);
  }
}

}  // namespace

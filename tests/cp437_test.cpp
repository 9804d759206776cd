/*
 * Checks the conversions between code page 437 bytes, Unicode characters and UTF-8 text. The first
 * two tests go through the code range and back again, so a wrong entry in either direction shows
 * up. The later ones pin chosen glyphs, typed text and the UTF-8 encoder and decoder to literal
 * values, which a round trip alone cannot prove right.
 */
#include "platform/shared/text/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437, EveryCodeRoundTripsThroughItsGlyph) {
  std::set<char32_t> glyphs;
  for (int code = 0; code < 256; ++code) {
    char32_t glyph = cp437::toUnicode(static_cast<uint8_t>(code));
    glyphs.insert(glyph);
    auto back = cp437::fromUnicode(glyph);
    // Stops the test here on an empty result, since the next line dereferences it.
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code) << "code " << code;
  }
  EXPECT_EQ(glyphs.size(), 256u);  // no two codes share a glyph
}

TEST(Cp437, EveryCodeRoundTripsThroughUtf8) {
  std::string codes;
  // Starts at 1 because code 0 becomes a space in UTF-8 and would come back as 32.
  for (int code = 1; code < 256; ++code) codes.push_back(static_cast<char>(code));
  EXPECT_EQ(cp437::fromUtf8(cp437::toUtf8(codes)), codes);
  // Code 0 is shown as a blank, like 32.
  EXPECT_EQ(cp437::toUtf8(std::string(1, '\0')), " ");
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    int code;
    char32_t glyph;
  };
  const Case cases[] = {{1, U'\u263A'}, {7, U'\u2022'}, {19, U'\u203C'}, {27, U'\u2190'}, {31, U'\u25BC'},
                        {65, U'A'},     {126, U'~'},    {127, U'\u2302'}, {128, U'\u00C7'}, {138, U'\u00E8'},
                        {158, U'\u20A7'}, {160, U'\u00E1'}, {176, U'\u2591'}, {196, U'\u2500'}, {219, U'\u2588'},
                        {224, U'\u03B1'}, {225, U'\u00DF'}, {236, U'\u221E'}, {254, U'\u25A0'}, {255, U'\u00A0'}};
  for (const Case& c : cases) EXPECT_EQ(cp437::toUnicode(static_cast<uint8_t>(c.code)), c.glyph) << "code " << c.code;
  // toUnicode gives 0 and 32 different glyphs, as the round trip needs; dumpGlyph merges them into
  // a blank.
  EXPECT_EQ(cp437::dumpGlyph(0), U' ');
  EXPECT_EQ(cp437::dumpGlyph(32), U' ');
}

TEST(Cp437, TypedTextToCodes) {
  struct Case {
    const char* utf8;
    const char* codes;
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"\xC3\xA1", "\xA0"},                     // a with acute accent
      {"Caff\xC3\xA8 \xE2\x82\xACx", "Caff\x8A x"},  // the euro sign has no code and is dropped
      {"\t", "\t"},                             // a control character is its own code
      {"\xE2\x98\xBA\xE2\x8C\x82", "\x01\x7F"},  // the pictures of 1 and 127
      {"\xF0\x9F\x98\x80!", "!"},               // outside the basic plane: dropped
      {"\x80\xC3(\xC0\xAF\xED\xA0\x80z", "(z"},  // malformed bytes are dropped
  };
  for (const Case& c : cases) EXPECT_EQ(cp437::fromUtf8(c.utf8), c.codes) << c.utf8;
}

TEST(Cp437, Utf8EncodeAndDecode) {
  struct Case {
    char32_t character;
    const char* utf8;
  };
  // The values sit at the length limits: U+07FF is the last two-byte character, U+0800 the first
  // of three bytes, U+10000 the first of four and U+10FFFF the last of all.
  const Case cases[] = {{U'A', "A"},
                        {U'\u00E1', "\xC3\xA1"},
                        {U'\u07FF', "\xDF\xBF"},
                        {U'\u0800', "\xE0\xA0\x80"},
                        {U'\u2591', "\xE2\x96\x91"},
                        {U'\U00010000', "\xF0\x90\x80\x80"},
                        {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"}};
  for (const Case& c : cases) {
    std::string encoded;
    cp437::appendUtf8(encoded, c.character);
    EXPECT_EQ(encoded, c.utf8);
    // decodeUtf8 reads from this index and moves it past the character, so it must end at the
    // string's size.
    size_t position = 0;
    EXPECT_EQ(cp437::decodeUtf8(encoded, position), c.character);
    EXPECT_EQ(position, encoded.size());
  }
  std::string surrogate;
  // A lone surrogate has no UTF-8 form, so the bytes of U+FFFD are appended instead.
  cp437::appendUtf8(surrogate, 0xD800);
  EXPECT_EQ(surrogate, "\xEF\xBF\xBD");

  // Malformed input gives the replacement character and moves on by one byte.
  const char* malformed[] = {"\x80", "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xED\xA0\x80",
                             "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xE2\x82", "\xC3(", "\xFF"};
  for (const char* text : malformed) {
    size_t position = 0;
    EXPECT_EQ(cp437::decodeUtf8(text, position), cp437::kReplacement) << testing::PrintToString(text);
    // Moving one byte keeps what follows a bad lead byte: in "\xC3(" the next call starts at the
    // parenthesis.
    EXPECT_EQ(position, 1u);
  }
}

}  // namespace

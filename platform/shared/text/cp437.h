#pragma once
// Code page 437 and Unicode: the glyph of every code, UTF-8 encoding and decoding, and typed text
// mapped back to codes. Shared by the headless dumps and the window backend.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cp437 {

// The glyph of `code` as a Unicode code point (codes 1-31 and 127 as their pictures, 0 as U+0000).
char32_t toUnicode(uint8_t code);

// The glyph as a dump shows it: like toUnicode, but code 0 as a blank.
char32_t dumpGlyph(uint8_t code);

// The code of a Unicode character: the glyphs of toUnicode and the ASCII range (controls
// included, so a typed tab is code 9); nothing for a character that has no code.
std::optional<uint8_t> fromUnicode(char32_t character);

// Appends `character` encoded as UTF-8 (a character beyond U+10FFFF or a surrogate as U+FFFD).
void appendUtf8(std::string& out, char32_t character);

// Decodes the character at `position` and moves past it. Malformed input (a stray byte, an
// overlong form, a surrogate, a cut sequence) gives U+FFFD and moves on by one byte.
char32_t decodeUtf8(std::string_view text, size_t& position);

inline constexpr char32_t kReplacement = 0xFFFD;

// Code-page-437 bytes as UTF-8 glyphs, the way dumps show them.
std::string toUtf8(std::string_view codes);

// UTF-8 text as code-page-437 bytes; characters without a code and malformed bytes are dropped.
std::string fromUtf8(std::string_view text);

}  // namespace cp437

/*
 * Converts between code page 437 bytes, Unicode code points and UTF-8. Two tables give the glyph
 * of each code outside ASCII, and a third, sorted from them at compile time, serves the way back
 * by binary search. The string functions chain the single-character ones: toUtf8 goes through
 * dumpGlyph and appendUtf8, fromUtf8 through decodeUtf8 and fromUnicode.
 */
#include "platform/shared/text/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace cp437 {

namespace {

// Codes 0-31: the pictures the display shows for the control codes.
constexpr std::array<char16_t, 32> kLow = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Codes 128-255.
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr char16_t kHouse = 0x2302;  // code 127

// The glyphs outside ASCII, sorted by code point, for the way back.
struct Reverse {
  // 31 low codes, the house and 128 high codes make exactly 160. Code 0 has no glyph and is left
  // out.
  std::array<std::pair<char16_t, uint8_t>, 160> entries{};
  constexpr Reverse() {
    size_t n = 0;
    for (int code = 1; code < 32; ++code) entries[n++] = {kLow[static_cast<size_t>(code)], static_cast<uint8_t>(code)};
    entries[n++] = {kHouse, 127};
    for (int code = 128; code < 256; ++code)
      entries[n++] = {kHigh[static_cast<size_t>(code - 128)], static_cast<uint8_t>(code)};
    // fromUnicode's binary search relies on this order.
    std::sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n));
  }
};
constexpr Reverse kReverse{};

}  // namespace

char32_t toUnicode(uint8_t code) {
  if (code < 32) return kLow[code];
  if (code == 127) return kHouse;
  if (code < 128) return code;
  return kHigh[code - 128u];
}

char32_t dumpGlyph(uint8_t code) { return code == 0 ? U' ' : toUnicode(code); }

std::optional<uint8_t> fromUnicode(char32_t character) {
  // ASCII, control characters included, maps to itself, so both U+007F and the house glyph U+2302
  // give 127.
  if (character < 128) return static_cast<uint8_t>(character);
  // The keys are 16 bits wide: without this check 0x1263A would be cut to 0x263A and found as code
  // 1.
  if (character > 0xFFFF) return std::nullopt;
  const auto& entries = kReverse.entries;
  auto it = std::lower_bound(entries.begin(), entries.end(), static_cast<char16_t>(character),
                             [](const std::pair<char16_t, uint8_t>& entry, char16_t key) { return entry.first < key; });
  if (it == entries.end() || it->first != character) return std::nullopt;
  return it->second;
}

void appendUtf8(std::string& out, char32_t character) {
  // Surrogates and values past the end of Unicode have no valid UTF-8 form.
  if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) character = kReplacement;
  auto put = [&out](uint32_t byte) { out.push_back(static_cast<char>(byte)); };
  uint32_t c = character;
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    // U+00C7 becomes C3 87: the top bits 3 go into the lead byte, the low six bits 7 into the
    // second.
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+2588 becomes E2 96 88.
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

// Needs position < text.size(). It moves on by at least one byte, so a caller's loop ends on any
// input; after an error it moves by exactly one, so that the bytes behind a bad lead are tried
// afresh.
char32_t decodeUtf8(std::string_view text, size_t& position) {
  auto byteAt = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t lead = byteAt(position);
  size_t length = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++position;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    // 80 to BF are continuation bytes, C0 and C1 could only begin overlong forms, and F5 upwards
    // would exceed 0x10FFFF.
    ++position;
    return kReplacement;
  }
  // The sequence is cut off by the end of the text; checked before its bytes are read.
  if (position + length > text.size()) {
    ++position;
    return kReplacement;
  }
  for (size_t i = 1; i < length; ++i) {
    uint8_t next = byteAt(position + i);
    if ((next & 0xC0) != 0x80) {
      ++position;
      return kReplacement;
    }
    c = (c << 6) | (next & 0x3Fu);
  }
  // Refuses overlong forms and surrogates that the lead byte alone lets through: E0 80 80 gives 0,
  // below the minimum 0x800, and ED A0 80 gives 0xD800.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++position;
    return kReplacement;
  }
  position += length;
  return c;
}

std::string toUtf8(std::string_view codes) {
  std::string out;
  // Only a first guess: a block glyph such as U+2588 takes three bytes, and the string then grows.
  out.reserve(codes.size() * 2);
  // Code 0 is written as a space, so fromUtf8 brings it back as 32.
  for (char code : codes) appendUtf8(out, dumpGlyph(static_cast<uint8_t>(code)));
  return out;
}

std::string fromUtf8(std::string_view text) {
  std::string out;
  size_t position = 0;
  while (position < text.size()) {
    char32_t c = decodeUtf8(text, position);
    // Malformed bytes and a replacement character in the text itself look alike here, and both are
    // dropped, as are characters without a code. The result can thus hold fewer codes than the
    // text had characters.
    if (c == kReplacement) continue;
    if (auto code = fromUnicode(c)) out.push_back(static_cast<char>(*code));
  }
  return out;
}

}  // namespace cp437

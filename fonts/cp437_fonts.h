#pragma once
// Code-page-437 glyph tables, converted at build time from Debian's PC fonts.
// Each glyph row is one byte, bit 7 the leftmost pixel.
#include <cstdint>

namespace fonts {

extern const uint8_t kGlyphs8x8[256][8];
extern const uint8_t kGlyphs8x16[256][16];

}  // namespace fonts

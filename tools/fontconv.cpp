// Build step: converts Debian's code-page-437 PC fonts into the glyph tables of fonts/cp437_fonts.h.
//   fontconv OUT.cpp PSF16.psf.gz TTF8.ttf
// The 8 x 16 glyphs come from a PSF1 console font laid out in code-page-437 order; its Unicode table
// must confirm that order, or the build stops. The 8 x 8 glyphs are rasterised from a pixel-exact
// TrueType font at 8 pixels, each code mapped through Unicode.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include "platform/shared/text/cp437.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "fontconv: %s\n", message.c_str());
  return 1;
}

// PSF1 header: magic 36 04, mode, bytes per glyph. Mode bit 0: 512 glyphs; bit 1 or 2: a Unicode
// table follows the glyphs, one list per glyph of 16-bit values, FFFE starting a sequence (which we
// skip), FFFF ending the list.
constexpr uint8_t kPsf1Has512 = 0x01;
constexpr uint8_t kPsf1HasTable = 0x02 | 0x04;
constexpr uint16_t kPsf1Sequence = 0xFFFE;
constexpr uint16_t kPsf1End = 0xFFFF;

// The glyph for each code is taken by position, so the font's own Unicode table has to agree with
// code page 437 for every code; a font in another order would silently draw the wrong characters.
// Code 0 is exempt: fonts give it one blank or another. Returns the list of codes in disagreement,
// or a reason when the table is missing or cut short.
std::string checkUnicodeTable(const std::vector<uint8_t>& psf) {
  const uint8_t mode = psf[2];
  if (!(mode & kPsf1HasTable)) return "has no Unicode table to confirm its code-page-437 order";
  const size_t glyphCount = (mode & kPsf1Has512) ? 512 : 256;
  size_t at = 4 + glyphCount * psf[3];
  std::string wrong;
  for (size_t code = 0; code < glyphCount; ++code) {
    bool found = false, inSequence = false, ended = false;
    while (at + 1 < psf.size()) {
      const uint16_t value = static_cast<uint16_t>(psf[at] | (psf[at + 1] << 8));
      at += 2;
      if (value == kPsf1End) {
        ended = true;
        break;
      }
      if (value == kPsf1Sequence) inSequence = true;
      else if (!inSequence && code < 256 && value == cp437::toUnicode(static_cast<uint8_t>(code))) found = true;
    }
    if (!ended) return "has a Unicode table that ends before glyph " + std::to_string(code);
    if (code > 0 && code < 256 && !found) {
      char item[24];
      std::snprintf(item, sizeof item, " %zu (U+%04X)", code, static_cast<unsigned>(cp437::toUnicode(static_cast<uint8_t>(code))));
      wrong += item;
    }
  }
  if (!wrong.empty()) return "does not hold these code-page-437 characters at their codes:" + wrong;
  return "";
}

bool readGzip(const char* path, std::vector<uint8_t>& out) {
  gzFile file = gzopen(path, "rb");
  if (!file) return false;
  uint8_t buffer[4096];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
  gzclose(file);
  return n == 0;
}

bool rasterise8x8(const char* path, std::array<std::array<uint8_t, 8>, 256>& glyphs) {
  FT_Library library;
  if (FT_Init_FreeType(&library)) return false;
  FT_Face face;
  bool ok = FT_New_Face(library, path, 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, 8) == 0;
  const int ascender = ok ? static_cast<int>(face->size->metrics.ascender >> 6) : 0;
  for (int code = 0; ok && code < 256; ++code) {
    glyphs[code] = {};
    if (code == 0 || code == 32 || code == 255) continue;  // blanks
    FT_UInt index = FT_Get_Char_Index(face, cp437::toUnicode(static_cast<uint8_t>(code)));
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) {
      ok = false;
      break;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int left = face->glyph->bitmap_left;
    const int top = ascender - face->glyph->bitmap_top;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
      for (unsigned x = 0; x < bitmap.width; ++x) {
        const uint8_t* row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
        if (!(row[x >> 3] & (0x80 >> (x & 7)))) continue;
        const int px = left + static_cast<int>(x), py = top + static_cast<int>(y);
        if (px >= 0 && px < 8 && py >= 0 && py < 8) glyphs[code][py] |= static_cast<uint8_t>(0x80 >> px);
      }
    }
  }
  FT_Done_FreeType(library);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage: fontconv OUT.cpp PSF16.psf.gz TTF8.ttf");
  std::vector<uint8_t> psf;
  if (!readGzip(argv[2], psf)) return fail(std::string("cannot read ") + argv[2]);
  if (psf.size() < 4 + 256 * 16 || psf[0] != 0x36 || psf[1] != 0x04 || psf[3] != 16)
    return fail(std::string(argv[2]) + " is not an 8 x 16 PSF1 font");
  if (const std::string problem = checkUnicodeTable(psf); !problem.empty())
    return fail(std::string(argv[2]) + " " + problem);
  std::array<std::array<uint8_t, 8>, 256> small{};
  if (!rasterise8x8(argv[3], small)) return fail(std::string("cannot rasterise ") + argv[3] + " at 8 pixels");

  std::string text = "// Generated by tools/fontconv from " + std::string(argv[2]) + " and " + argv[3] + ".\n";
  text += "#include \"fonts/cp437_fonts.h\"\n\nnamespace fonts {\n\nconst uint8_t kGlyphs8x16[256][16] = {\n";
  char item[8];
  for (int code = 0; code < 256; ++code) {
    text += "    {";
    for (int y = 0; y < 16; ++y) {
      std::snprintf(item, sizeof item, "0x%02X,", psf[4 + static_cast<size_t>(code) * 16 + static_cast<size_t>(y)]);
      text += item;
    }
    text += "},\n";
  }
  text += "};\n\nconst uint8_t kGlyphs8x8[256][8] = {\n";
  for (int code = 0; code < 256; ++code) {
    text += "    {";
    for (int y = 0; y < 8; ++y) {
      std::snprintf(item, sizeof item, "0x%02X,", small[code][y]);
      text += item;
    }
    text += "},\n";
  }
  text += "};\n\n}  // namespace fonts\n";
  const std::string temporary = std::string(argv[1]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    if (!out) return fail(std::string("cannot write ") + temporary);
  }
  if (std::rename(temporary.c_str(), argv[1]) != 0) return fail(std::string("cannot write ") + argv[1]);
  return 0;
}

// Build step: converts Debian's code-page-437 PC fonts into the glyph tables of fonts/cp437_fonts.h.
//   fontconv OUT.cpp PSF16.psf.gz TTF8.ttf
// The 8 x 16 glyphs come from a PSF1 console font laid out in code-page-437 order; its Unicode table
// must confirm that order, or the build stops. The 8 x 8 glyphs are rasterised from a pixel-exact
// TrueType font at 8 pixels, each code mapped through Unicode.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Unicode of each code-page-437 code, control codes shown as their glyphs.
constexpr std::array<uint16_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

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
      else if (!inSequence && code < 256 && value == kCp437[code]) found = true;
    }
    if (!ended) return "has a Unicode table that ends before glyph " + std::to_string(code);
    if (code > 0 && code < 256 && !found) {
      char item[24];
      std::snprintf(item, sizeof item, " %zu (U+%04X)", code, static_cast<unsigned>(kCp437[code]));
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
    FT_UInt index = FT_Get_Char_Index(face, kCp437[code]);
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

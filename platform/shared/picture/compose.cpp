// Display memory to the 640 x 400 image. Every mode fills the whole image, so the caller's image is
// rewritten in place and nothing is allocated once it has the right size.
#include <algorithm>
#include <array>
#include <cstring>

#include "fonts/cp437_fonts.h"
#include "platform/shared/picture/picture.h"

namespace picture {

namespace {

constexpr int kTextGlyphHeight = 16;
constexpr int kGraphicsCellPixels = 8;  // text cells of the graphics screen, before doubling
constexpr int kUnderlineRows = 2;

static_assert(sizeof(Rgb) == 3, "image rows are handed to the PNG writer as packed RGB");

// Palette numbers of graphics colours 1-3, by palette and brightness; colour 0 is the background.
constexpr std::array<std::array<std::array<int, 3>, 2>, 2> kGraphicsColours = {{
    {{{2, 4, 6}, {10, 12, 14}}},
    {{{3, 5, 7}, {11, 13, 15}}},
}};

// resize does nothing once the size is right, so rows that are not recomposed keep their pixels.
void ensureSize(Image& image) {
  image.width = kImageWidth;
  image.height = kImageHeight;
  image.pixels.resize(static_cast<size_t>(kImageWidth) * kImageHeight);
}

Rgb* rowStart(Image& image, int y) { return image.pixels.data() + static_cast<size_t>(y) * kImageWidth; }

// Nothing is clipped here: the rectangle must lie inside the image.
void fillRect(Image& image, int x, int y, int width, int height, Rgb colour) {
  for (int row = y; row < y + height; ++row) std::fill_n(rowStart(image, row) + x, width, colour);
}

// Rows count from 1 and `lastRow` is included: row 25 covers image rows 384 to 399. Both bounds
// must already be within the screen.
void composeText(const platform::Frame& frame, bool blinkVisible, int firstRow, int lastRow, Image& image) {
  // A width other than 40 is laid out as 80 columns.
  const bool wide = frame.width == 40;
  const int columns = wide ? 40 : 80;
  const int cellWidth = kImageWidth / columns;
  for (int row = firstRow; row <= lastRow; ++row) {
    const int top = (row - 1) * kTextGlyphHeight;
    for (int column = 1; column <= columns; ++column) {
      const platform::TextCell& cell = frame.cell(row, column);
      // Bits 4-6 are the background, bit 7 is blinking and bits 0-3 are the foreground, so a
      // background is one of the first eight colours. Attribute 0x9E is colour 14 on colour 1,
      // blinking.
      const Rgb background = paletteColour((cell.attribute >> 4) & 7);
      const int left = (column - 1) * cellWidth;
      // The hidden phase still has to paint the cell, since the image may hold the glyph from the
      // phase before.
      if ((cell.attribute & 0x80) && !blinkVisible) {
        fillRect(image, left, top, cellWidth, kTextGlyphHeight, background);
        continue;
      }
      const Rgb foreground = paletteColour(cell.attribute & 15);
      const std::array<Rgb, 2> colours = {background, foreground};
      const uint8_t* glyph = fonts::kGlyphs8x16[cell.character];
      for (int y = 0; y < kTextGlyphHeight; ++y) {
        Rgb* out = rowStart(image, top + y) + left;
        // One byte is one glyph row, with bit 7 as the leftmost pixel.
        const unsigned bits = glyph[y];
        if (wide) {
          // Each glyph pixel is written twice to fill the 16-pixel cell: bit 7 goes to pixels 0
          // and 1, bit 0 to pixels 14 and 15.
          for (int x = 0; x < 8; ++x) out[2 * x] = out[2 * x + 1] = colours[(bits >> (7 - x)) & 1];
        } else {
          for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80u >> x)) ? foreground : background;
        }
      }
    }
  }
}

void composeGraphics(const platform::Frame& frame, Image& image) {
  const std::array<int, 4> numbers = graphicsColourNumbers(frame);
  const std::array<Rgb, 4> colours = {paletteColour(numbers[0]), paletteColour(numbers[1]), paletteColour(numbers[2]),
                                      paletteColour(numbers[3])};
  for (int y = 0; y < platform::kPixelHeight; ++y) {
    const uint8_t* in = frame.pixels.data() + static_cast<size_t>(y) * platform::kPixelWidth;
    Rgb* out = rowStart(image, 2 * y);
    // The mask keeps the index within the four colours whatever the byte holds.
    for (int x = 0; x < platform::kPixelWidth; ++x) out[2 * x] = out[2 * x + 1] = colours[in[x] & 3];
    // The doubled row is finished by now, so the row below it is a plain copy: memory row 10 fills
    // image rows 20 and 21.
    std::memcpy(rowStart(image, 2 * y + 1), out, sizeof(Rgb) * kImageWidth);
  }
}

// Underline in overwrite mode, lower half of the cell in insert mode, in the cell's foreground
// colour (text colour 3 on the graphics screen). A pending wrap shows it on the last column.
void composeCursor(const platform::Frame& frame, Image& image) {
  const bool graphics = frame.mode == platform::ScreenMode::Graphics;
  const int columns = graphics ? 40 : (frame.width == 40 ? 40 : 80);
  const int row = frame.cursorRow;
  // Column 81 on an 80-column screen becomes 80, which also keeps the rectangle inside the image.
  const int column = std::min(frame.cursorColumn, columns);
  // A cursor above, below or left of the screen draws nothing; fillRect would write outside the
  // image.
  if (row < 1 || row > platform::kRows || column < 1) return;
  const int cellWidth = kImageWidth / columns;
  const int cellHeight = graphics ? 2 * kGraphicsCellPixels : kTextGlyphHeight;
  Rgb colour;
  if (graphics) {
    colour = paletteColour(graphicsColourNumbers(frame)[3]);
  } else {
    colour = paletteColour(frame.cell(row, column).attribute & 15);
  }
  // Cells are 16 rows high on either screen, so this is 8 rows in insert mode and 2 otherwise.
  const int height = frame.cursorInsert ? cellHeight / 2 : kUnderlineRows;
  // This is the row just below the cell: for row 25 it is 400, and the underline fills rows 398
  // and 399.
  const int bottom = row * cellHeight;
  fillRect(image, (column - 1) * cellWidth, bottom - height, cellWidth, height, colour);
}

}  // namespace

// Bit 0 of the palette number picks the table. Palette 1 when bright gives the background, then
// 11, 13 and 15.
std::array<int, 4> graphicsColourNumbers(const platform::Frame& frame) {
  const auto& table = kGraphicsColours[frame.graphicsPalette & 1][frame.graphicsBright ? 1 : 0];
  return {frame.graphicsBackground, table[0], table[1], table[2]};
}

void compose(const platform::Frame& frame, bool blinkVisible, bool cursorVisible, Image& image) {
  ensureSize(image);
  if (frame.mode == platform::ScreenMode::Graphics) {
    composeGraphics(frame, image);
  } else {
    composeText(frame, blinkVisible, 1, platform::kRows, image);
  }
  // The cursor goes last because it paints over the cell already composed.
  if (frame.cursorVisible && cursorVisible) composeCursor(frame, image);
}

// Does not look at the mode, so the caller must pass a text screen. Rows outside 1-25 are cut off,
// 0 to 30 becoming 1 to 25, and an empty range such as 1 to 0 composes nothing.
void composeTextRows(const platform::Frame& frame, bool blinkVisible, bool cursorVisible, int firstRow, int lastRow,
                     Image& image) {
  ensureSize(image);
  firstRow = std::max(firstRow, 1);
  lastRow = std::min(lastRow, platform::kRows);
  if (firstRow > lastRow) return;
  composeText(frame, blinkVisible, firstRow, lastRow, image);
  // A cursor outside the range is skipped, so that no row the caller left out is touched.
  if (frame.cursorVisible && cursorVisible && frame.cursorRow >= firstRow && frame.cursorRow <= lastRow)
    composeCursor(frame, image);
}

}  // namespace picture

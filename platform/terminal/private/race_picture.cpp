#include "platform/terminal/private/race_picture.h"

#include <chafa.h>

#include <algorithm>
#include <cstring>

namespace platform::terminal {

namespace {

constexpr int kSixelRows = 6;  // a sixel band's height in pixels
// Deletes every kitty picture on the screen, without an answer.
constexpr char kDeleteKitty[] = "\x1b_Ga=d,d=A,q=2\x1b\\";

picture::Rgb unpack(guint32 packed) {
  return {static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed)};
}

void putPixel(std::vector<uint8_t>& rgba, size_t index, const picture::Rgb& colour) {
  rgba[4 * index] = colour.r;
  rgba[4 * index + 1] = colour.g;
  rgba[4 * index + 2] = colour.b;
  rgba[4 * index + 3] = 0xFF;
}

ChafaCanvasConfig* newConfig(ChafaPixelMode mode) {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_pixel_mode(config, mode);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  // The four colours as they are: no contrast stretch, which would change them.
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  return config;
}

}  // namespace

RacePicture::RacePicture() {
  ChafaCanvasConfig* config = newConfig(CHAFA_PIXEL_MODE_SYMBOLS);
  chafa_canvas_config_set_geometry(config, kScreenColumns, kRows);
  ChafaSymbolMap* symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID |
                                                                     CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_QUAD));
  chafa_canvas_config_set_symbol_map(config, symbols);
  chafa_symbol_map_unref(symbols);
  blockCanvas_ = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  // The sequences of pixel graphics: chafa's full list, since the terminal's replies decide.
  termInfo_ = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
}

RacePicture::~RacePicture() {
  chafa_canvas_unref(blockCanvas_);
  chafa_term_info_unref(termInfo_);
}

std::array<picture::Rgb, 4> RacePicture::colours(const Frame& frame) const {
  const std::array<int, 4> numbers = picture::graphicsColourNumbers(frame);
  return {picture::paletteColour(numbers[0]), picture::paletteColour(numbers[1]), picture::paletteColour(numbers[2]),
          picture::paletteColour(numbers[3])};
}

void RacePicture::drawBlocks(const Frame& frame, Grid& grid) {
  const auto palette = colours(frame);
  rgba_.resize(static_cast<size_t>(kPixelWidth) * kPixelHeight * 4);
  for (size_t i = 0; i < frame.pixels.size(); ++i) putPixel(rgba_, i, palette[frame.pixels[i] & 3]);
  chafa_canvas_draw_all_pixels(blockCanvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), kPixelWidth, kPixelHeight,
                               kPixelWidth * 4);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      gint foreground = 0, background = 0;
      chafa_canvas_get_colors_at(blockCanvas_, column, row, &foreground, &background);
      TerminalCell cell{static_cast<char32_t>(chafa_canvas_get_char_at(blockCanvas_, column, row)),
                        unpack(static_cast<guint32>(foreground)), unpack(static_cast<guint32>(background))};
      // A cell of one colour is a blank in it, whatever chafa chose, so that it compares equal.
      if (cell.glyph == U'█') cell.background = cell.foreground;
      if (cell.glyph == U'█' || cell.glyph == U' ' || cell.foreground == cell.background) {
        cell = TerminalCell{U' ', cell.background, cell.background};
      }
      grid.at(grid.left() + column, grid.top() + row) = cell;
    }
  }
}

void RacePicture::drawPixels(PictureKind kind, const Frame& frame, const Grid& grid, int cellWidth, int cellHeight,
                             std::string& out) {
  const auto palette = colours(frame);
  // Whole pixels a source pixel, as large as the screen's area allows; the bottom row is kept
  // free, so that the picture never makes the terminal scroll.
  const int scale = std::max(1, std::min(kScreenColumns * cellWidth / kPixelWidth, (kRows - 1) * cellHeight / kPixelHeight));
  const int width = kPixelWidth * scale;
  const int height = kPixelHeight * scale;
  const int cellRows = (height + cellHeight - 1) / cellHeight;
  const bool whole = !shown_ || palette != shownColours_ || scale != shownScale_ || cellWidth != shownCellWidth_ ||
                     cellHeight != shownCellHeight_;
  // The picture's cell rows that changed since it was shown.
  std::vector<bool> changed(static_cast<size_t>(cellRows), whole);
  bool any = whole;
  if (!whole) {
    for (int y = 0; y < kPixelHeight; ++y) {
      const size_t offset = static_cast<size_t>(y) * kPixelWidth;
      if (std::memcmp(frame.pixels.data() + offset, shownPixels_.data() + offset, kPixelWidth) == 0) continue;
      for (int cellRow = y * scale / cellHeight; cellRow <= ((y + 1) * scale - 1) / cellHeight; ++cellRow) {
        changed[static_cast<size_t>(cellRow)] = true;
      }
      any = true;
    }
  }
  if (!any) return;
  // Kitty graphics are sent whole, in place of the picture before.
  if (kind == PictureKind::Kitty) {
    std::fill(changed.begin(), changed.end(), true);
    forget(out);
  }
  const int left = grid.left() + (kScreenColumns * cellWidth - width) / 2 / cellWidth;
  const int top = grid.top() + (kRows * cellHeight - height) / 2 / cellHeight;
  // Each run of changed cell rows is a band of its own.
  for (int first = 0; first < cellRows; ++first) {
    if (!changed[static_cast<size_t>(first)]) continue;
    int last = first;
    while (last + 1 < cellRows && changed[static_cast<size_t>(last + 1)]) ++last;
    drawBand(kind, frame, palette, scale, cellWidth, cellHeight, first, last, left, top + first, out);
    first = last;
  }
  shown_ = true;
  shownKind_ = kind;
  shownPixels_ = frame.pixels;
  shownColours_ = palette;
  shownScale_ = scale;
  shownCellWidth_ = cellWidth;
  shownCellHeight_ = cellHeight;
}

void RacePicture::forget(std::string& out) {
  if (shown_ && shownKind_ == PictureKind::Kitty) out += kDeleteKitty;
  shown_ = false;
}

void RacePicture::drawBand(PictureKind kind, const Frame& frame, const std::array<picture::Rgb, 4>& palette, int scale,
                           int cellWidth, int cellHeight, int firstCellRow, int lastCellRow, int column, int row,
                           std::string& out) {
  const int width = kPixelWidth * scale;
  const int height = kPixelHeight * scale;
  // A sixel band's height is a multiple of six pixels. A kitty picture is shown stretched over
  // the cells it covers, so it is sent as whole cells. What lies past the picture is its background.
  const int top = firstCellRow * cellHeight;
  int bandWidth = width;
  int bandHeight = std::min((lastCellRow - firstCellRow + 1) * cellHeight, height - top);
  if (kind == PictureKind::Sixel) {
    bandHeight = (bandHeight + kSixelRows - 1) / kSixelRows * kSixelRows;
  } else {
    bandWidth = (width + cellWidth - 1) / cellWidth * cellWidth;
    bandHeight = (bandHeight + cellHeight - 1) / cellHeight * cellHeight;
  }
  rgba_.resize(static_cast<size_t>(bandWidth) * static_cast<size_t>(bandHeight) * 4);
  for (int y = 0; y < bandHeight; ++y) {
    const int sourceY = (top + y) / scale;
    for (int x = 0; x < bandWidth; ++x) {
      const uint8_t colour = sourceY < kPixelHeight && x < width ? frame.pixel(x / scale, sourceY) & 3 : 0;
      putPixel(rgba_, static_cast<size_t>(y) * static_cast<size_t>(bandWidth) + static_cast<size_t>(x), palette[colour]);
    }
  }
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
  if (kind == PictureKind::Kitty) {
    appendKitty(bandWidth, bandHeight, bandWidth / cellWidth, bandHeight / cellHeight, out);
    return;
  }
  ChafaCanvasConfig* config = newConfig(CHAFA_PIXEL_MODE_SIXELS);
  // Cells of one pixel: the sixel image is the band's size exactly.
  chafa_canvas_config_set_cell_geometry(config, 1, 1);
  chafa_canvas_config_set_geometry(config, bandWidth, bandHeight);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), bandWidth, bandHeight, bandWidth * 4);
  GString* printed = chafa_canvas_print(canvas, termInfo_);
  out.append(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);
}

// The kitty graphics protocol carries the pixels as they are, so they are sent without chafa,
// whose kitty output (1.12) makes one pixel in 128 partly transparent: RGB in base64, in chunks
// of at most 4096 characters, shown over `columns` x `rows` cells, the cursor left where it is.
void RacePicture::appendKitty(int width, int height, int columns, int rows, std::string& out) const {
  std::vector<uint8_t> rgb;
  rgb.reserve(rgba_.size() / 4 * 3);
  for (size_t i = 0; i < rgba_.size(); i += 4) {
    rgb.push_back(rgba_[i]);
    rgb.push_back(rgba_[i + 1]);
    rgb.push_back(rgba_[i + 2]);
  }
  gchar* encoded = g_base64_encode(rgb.data(), rgb.size());
  const std::string_view data(encoded);
  constexpr size_t kChunk = 4096;  // base64 characters, a multiple of 4
  for (size_t at = 0; at < data.size(); at += kChunk) {
    if (at == 0) {
      out += "\x1b_Ga=T,f=24,s=" + std::to_string(width) + ",v=" + std::to_string(height) + ",c=" +
             std::to_string(columns) + ",r=" + std::to_string(rows) + ",C=1,q=2,";
    } else {
      out += "\x1b_G";
    }
    out += at + kChunk < data.size() ? "m=1;" : "m=0;";
    out.append(data.substr(at, kChunk));
    out += "\x1b\\";
  }
  g_free(encoded);
}

}  // namespace platform::terminal

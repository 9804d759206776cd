#pragma once
// The graphics screen in a terminal: Unicode block symbols in the cells, or the 320 x 200 picture
// itself as sixels or kitty graphics, each source pixel a square of whole pixels. chafa converts
// to symbols and sixels; kitty graphics carry the pixels as they are.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/terminal/private/screen_cells.h"

typedef struct ChafaCanvas ChafaCanvas;
typedef struct ChafaTermInfo ChafaTermInfo;

namespace platform::terminal {

enum class PictureKind : uint8_t { Blocks, Sixel, Kitty };

class RacePicture {
 public:
  RacePicture();
  ~RacePicture();
  RacePicture(const RacePicture&) = delete;
  RacePicture& operator=(const RacePicture&) = delete;

  // Blocks: the picture in the grid's screen area as half blocks and quadrants with their colours.
  void drawBlocks(const Frame& frame, Grid& grid);

  // Pixel graphics over the grid's screen area, for cells of `cellWidth` x `cellHeight` pixels:
  // the whole picture the first time and after forget(), then only the bands of cell rows that
  // hold what changed (sixel), or the whole picture again (kitty).
  void drawPixels(PictureKind kind, const Frame& frame, const Grid& grid, int cellWidth, int cellHeight,
                  std::string& out);

  // The screen is about to be erased: a kitty picture, which lives apart from the cells and may
  // outlast an erase, is deleted.
  void forget(std::string& out);

 private:
  std::array<picture::Rgb, 4> colours(const Frame& frame) const;
  // Cell rows `firstCellRow` to `lastCellRow` of the picture, drawn at terminal cell (`column`, `row`).
  void drawBand(PictureKind kind, const Frame& frame, const std::array<picture::Rgb, 4>& palette, int scale,
                int cellWidth, int cellHeight, int firstCellRow, int lastCellRow, int column, int row, std::string& out);

  // The band in rgba_, `width` x `height` pixels, as a kitty picture over `columns` x `rows` cells.
  void appendKitty(int width, int height, int columns, int rows, std::string& out) const;

  ChafaCanvas* blockCanvas_ = nullptr;
  ChafaTermInfo* termInfo_ = nullptr;
  std::vector<uint8_t> rgba_;
  bool shown_ = false;
  PictureKind shownKind_ = PictureKind::Blocks;
  std::array<uint8_t, kPixelWidth * kPixelHeight> shownPixels_{};
  std::array<picture::Rgb, 4> shownColours_{};
  int shownScale_ = 0;
  int shownCellWidth_ = 0;
  int shownCellHeight_ = 0;
};

}  // namespace platform::terminal

// The text screen: colours, cursor, writing with its fit rule and pending wrap, scrolling of rows
// 1-24, blanks and tabs. On the graphics screen the same rules place characters in 8 x 8 cells.
#include <algorithm>

#include "console/console.h"
#include "fonts/cp437_fonts.h"

namespace console {

namespace {
using platform::kBlank;
using platform::kScrollRows;
constexpr int kCellPixels = 8;
}  // namespace

Console::Console(Host& host) : host_(host) {
  platform::Frame& frame = host_.frame();
  frame.cursorRow = 1;
  frame.cursorColumn = 1;
  frame.cursorVisible = false;
}

int Console::cursorRow() const { return host_.frame().cursorRow; }
int Console::cursorColumn() const { return host_.frame().cursorColumn; }

uint8_t Console::attribute() const {
  return platform::makeAttribute(foreground_ % 16, background_ % 8, foreground_ >= 16);
}

void Console::setColor(std::optional<int> foreground, std::optional<int> background,
                       std::optional<int> border) {
  if (foreground) foreground_ = *foreground & 31;
  if (background) background_ = *background & 15;
  if (border && host_.frame().border != (*border & 15)) {
    host_.frame().border = static_cast<uint8_t>(*border & 15);
    host_.markDirty();
  }
}

void Console::locate(std::optional<int> row, std::optional<int> column) {
  platform::Frame& frame = host_.frame();
  const int lastRow = keyBarShown_ ? kScrollRows : platform::kRows;
  // The game keeps to the screen; anything else is held inside it so no cell outside is touched.
  frame.cursorRow = std::clamp(row.value_or(frame.cursorRow), 1, lastRow);
  frame.cursorColumn = std::clamp(column.value_or(frame.cursorColumn), 1, frame.width);
  cursorMoved();
}

void Console::clearTextRows() {
  platform::Frame& frame = host_.frame();
  const uint8_t attr = attribute();
  for (int row = 1; row <= kScrollRows; ++row) {
    for (int column = 1; column <= platform::kMaxColumns; ++column) frame.cell(row, column) = {kBlank, attr};
  }
  if (frame.mode == platform::ScreenMode::Graphics) {
    // The graphics screen clears as a whole, row 25 included.
    for (int column = 1; column <= platform::kMaxColumns; ++column) {
      frame.cell(platform::kRows, column) = {kBlank, attr};
    }
    host_.clearPixels();  // also marks the cells dirty
  } else {
    host_.markDirty();
  }
}

void Console::clear() {
  clearTextRows();
  platform::Frame& frame = host_.frame();
  frame.cursorRow = 1;
  frame.cursorColumn = 1;
}

void Console::scrollUp() {
  platform::Frame& frame = host_.frame();
  auto& cells = frame.cells;
  std::copy(cells.begin() + platform::kMaxColumns, cells.begin() + kScrollRows * platform::kMaxColumns,
            cells.begin());
  const uint8_t attr = attribute();
  for (int column = 1; column <= platform::kMaxColumns; ++column) frame.cell(kScrollRows, column) = {kBlank, attr};
  if (frame.mode == platform::ScreenMode::Graphics) {
    auto& pixels = frame.pixels;
    const auto rowPixels = static_cast<std::ptrdiff_t>(kCellPixels * platform::kPixelWidth);
    std::copy(pixels.begin() + rowPixels, pixels.begin() + kScrollRows * rowPixels, pixels.begin());
    std::fill(pixels.begin() + (kScrollRows - 1) * rowPixels, pixels.begin() + kScrollRows * rowPixels, 0);
  }
  host_.markDirty();
}

void Console::newline() {
  platform::Frame& frame = host_.frame();
  if (frame.cursorRow >= kScrollRows) {
    scrollUp();
    frame.cursorRow = kScrollRows;
  } else {
    ++frame.cursorRow;
  }
  frame.cursorColumn = 1;
  cursorMoved();
}

void Console::drawGlyphCell(int row, int column, uint8_t code) {
  platform::Frame& frame = host_.frame();
  const int left = (column - 1) * kCellPixels;
  const int top = (row - 1) * kCellPixels;
  for (int y = 0; y < kCellPixels; ++y) {
    const uint8_t bits = fonts::kGlyphs8x8[code][y];
    for (int x = 0; x < kCellPixels; ++x) {
      frame.pixel(left + x, top + y) = (bits & (0x80 >> x)) ? 3 : 0;
    }
  }
}

void Console::showCharacter(uint8_t code) {
  platform::Frame& frame = host_.frame();
  if (frame.cursorColumn > frame.width) newline();
  platform::TextCell& cell = frame.cell(frame.cursorRow, frame.cursorColumn);
  const platform::TextCell shown{code, attribute()};
  // Screens that write the same text again on every poll (the menu's status line) change nothing.
  const bool changed = cell.character != shown.character || cell.attribute != shown.attribute;
  cell = shown;
  if (frame.mode == platform::ScreenMode::Graphics) {
    drawGlyphCell(frame.cursorRow, frame.cursorColumn, code);  // the cell's pixels may have been drawn over
    host_.markDirty();
  } else if (changed) {
    host_.markDirty();
  }
  ++frame.cursorColumn;  // after the last column this is the pending wrap
  cursorMoved();
}

void Console::cursorMoved() {
  // Where the cursor stands shows only while it is shown.
  if (host_.frame().cursorVisible) host_.markDirty();
}

void Console::putCharacter(uint8_t code) {
  platform::Frame& frame = host_.frame();
  switch (code) {
    case 7:
      beep();
      return;
    case 9:
      do {
        showCharacter(kBlank);
      } while ((frame.cursorColumn - 1) % 8 != 0);
      return;
    case 10:
    case 13:
      newline();
      return;
    case 11:
      frame.cursorRow = 1;
      frame.cursorColumn = 1;
      break;
    case 12:
      clear();
      return;
    case 28:  // right; from the last column to the start of the next row
      if (frame.cursorColumn < frame.width) {
        ++frame.cursorColumn;
      } else if (frame.cursorRow < kScrollRows) {
        ++frame.cursorRow;
        frame.cursorColumn = 1;
      } else {
        frame.cursorColumn = frame.width;
      }
      break;
    case 29:  // left; from column 1 to the end of the row above
      if (frame.cursorColumn > frame.width) {
        frame.cursorColumn = frame.width - 1;
      } else if (frame.cursorColumn > 1) {
        --frame.cursorColumn;
      } else if (frame.cursorRow > 1) {
        --frame.cursorRow;
        frame.cursorColumn = frame.width;
      }
      break;
    case 30:
      if (frame.cursorRow > 1) --frame.cursorRow;
      frame.cursorColumn = std::min(frame.cursorColumn, frame.width);
      break;
    case 31:
      if (frame.cursorRow < kScrollRows) ++frame.cursorRow;
      frame.cursorColumn = std::min(frame.cursorColumn, frame.width);
      break;
    default:
      showCharacter(code);
      return;
  }
  cursorMoved();
}

void Console::writeText(const std::string& text, bool fitRule) {
  const platform::Frame& frame = host_.frame();
  const int cellsLeft = frame.width - frame.cursorColumn + 1;
  if (fitRule && frame.cursorColumn != 1 && static_cast<int>(text.size()) > cellsLeft) newline();
  for (char c : text) putCharacter(static_cast<uint8_t>(c));
}

void Console::write(const std::string& text) { writeText(text, true); }

void Console::writeLine(const std::string& text) {
  writeText(text, true);
  newline();
}

void Console::tab(int column) {
  const int lineWidth = host_.frame().width;
  if (column > lineWidth) column %= lineWidth;
  if (column < 1) column = 1;
  if (host_.frame().cursorColumn > column) {
    newline();
  }
  while (host_.frame().cursorColumn < column) showCharacter(kBlank);
}

void Console::spaces(int count) { tab(host_.frame().cursorColumn + std::max(count, 0)); }

}  // namespace console

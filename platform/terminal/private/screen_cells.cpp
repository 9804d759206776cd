/*
 * Fills a Grid with the cells the terminal should show, reading text, attributes and palette
 * numbers from a Frame. The grid has to be sized with resize() first. composeText and
 * composeGraphicsBackground write from grid.left() and grid.top() without a bounds check, so they
 * need a grid for which fits() holds; composeTooSmall copes with smaller ones. fillMargins
 * overwrites every cell, so it must run before whatever draws the screen area.
 */
#include "platform/terminal/private/screen_cells.h"

#include <algorithm>
#include <string>

#include "platform/shared/text/cp437.h"

namespace platform::terminal {

namespace {

// A glyph twice as wide in two terminal columns: the block elements and the lines that run on
// to the right go on into the second column.
std::pair<char32_t, char32_t> doubled(char32_t glyph) {
  switch (glyph) {
    case U'▌': return {U'█', U' '};
    case U'▐': return {U' ', U'█'};
    case U'█': case U'▀': case U'▄': case U'░': case U'▒': case U'▓': return {glyph, glyph};
    case U'─': case U'┌': case U'└': case U'├': case U'┬': case U'┴': case U'┼': case U'╒': case U'╘':
    case U'╞': case U'╤': case U'╧': case U'╪': case U'╓': case U'╙': case U'╟': case U'╥': case U'╨':
      return {glyph, U'─'};
    // ╕ and ╛ have their double line on the left only, so nothing runs on into the second column.
    case U'═': case U'╔': case U'╚': case U'╠': case U'╦': case U'╩': case U'╬': case U'╕': case U'╛':
      return {glyph, glyph == U'╕' || glyph == U'╛' ? U' ' : U'═'};
    default: return {glyph, U' '};
  }
}

std::u32string digits(int number) {
  std::u32string text;
  for (const char digit : std::to_string(number)) text += static_cast<char32_t>(digit);
  return text;
}

// Code 0 is shown as a blank and never reaches the code page's table.
char32_t glyphOf(uint8_t code) { return code == 0 ? U' ' : cp437::toUnicode(code); }

}  // namespace

void Grid::resize(int columnCount, int rowCount) {
  columns = std::max(columnCount, 0);
  rows = std::max(rowCount, 0);
  // assign() drops the old contents: after a resize every cell is a default blank. The clamps
  // above keep a negative size from becoming a huge size_t.
  cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), TerminalCell{});
}

void fillMargins(const Frame& frame, Grid& grid) {
  const picture::Rgb border = picture::paletteColour(frame.border);
  std::fill(grid.cells.begin(), grid.cells.end(), TerminalCell{U' ', border, border});
}

void composeText(const Frame& frame, bool blinkVisible, Grid& grid, bool fullWidth) {
  const bool wide = frame.width == 40;
  const int left = grid.left();
  const int top = grid.top();
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= frame.width; ++column) {
      const TextCell& cell = frame.cell(row, column);
      TerminalCell shown;
      // Attribute 0x9E, for example: foreground 14 from the low four bits, background 1 from bits
      // 4 to 6, and bit 7 set for blinking.
      shown.foreground = picture::paletteColour(cell.attribute & 15);
      shown.background = picture::paletteColour((cell.attribute >> 4) & 7);
      const bool hidden = (cell.attribute & 0x80) && !blinkVisible;
      shown.glyph = hidden ? U' ' : glyphOf(cell.character);
      if (!wide) {
        grid.at(left + column - 1, top + row - 1) = shown;
        continue;
      }
      // Spaced out, a 40-column text reads as letters apart: a wide form reads as the screen's.
      const bool fullWidthForm = fullWidth && shown.glyph > U' ' && shown.glyph <= U'~';
      // 'A' (U+0041) becomes U+FF01 + 0x20 = U+FF21, with kCovered in the second column. Blanks
      // and glyphs beyond '~' go through doubled() instead.
      const auto [first, second] =
          fullWidthForm ? std::pair<char32_t, char32_t>{U'\uFF01' + (shown.glyph - U'!'), kCovered} : doubled(shown.glyph);
      shown.glyph = first;
      grid.at(left + 2 * (column - 1), top + row - 1) = shown;
      shown.glyph = second;
      grid.at(left + 2 * (column - 1) + 1, top + row - 1) = shown;
    }
  }
}

void composeGraphicsBackground(const Frame& frame, Grid& grid) {
  const picture::Rgb background = picture::paletteColour(frame.graphicsBackground);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      grid.at(grid.left() + column, grid.top() + row) = TerminalCell{U' ', background, background};
    }
  }
}

CursorState cursorOf(const Frame& frame, const Grid& grid) {
  CursorState cursor;
  // The default CursorState is invisible, so a row outside the screen hides the cursor.
  if (!frame.cursorVisible || frame.cursorRow < 1 || frame.cursorRow > kRows) return cursor;
  const int columns = frame.mode == ScreenMode::Graphics ? 40 : frame.width;
  const int column = std::clamp(frame.cursorColumn, 1, columns);  // a pending wrap shows at the last column
  const int cellWidth = kScreenColumns / columns;
  cursor.visible = true;
  cursor.insert = frame.cursorInsert;
  // On a 40-column screen, cursor column 41 is clamped to 40 and lands at left + 39 * 2 = left +
  // 78.
  cursor.column = grid.left() + (column - 1) * cellWidth;
  cursor.row = grid.top() + frame.cursorRow - 1;
  return cursor;
}

void composeTooSmall(Grid& grid) {
  std::fill(grid.cells.begin(), grid.cells.end(), TerminalCell{});
  const std::u32string lines[] = {
      U"Zelto Race ha bisogno di un terminale di almeno 80 × 25.",
      U"Ora è di " + digits(grid.columns) + U" × " + digits(grid.rows) + U": allargalo per giocare.",
  };
  // With 20 rows the lines go to rows 9 and 10; with a single row the loop's bound drops the
  // second line.
  const int first = std::max((grid.rows - 2) / 2, 0);
  for (int i = 0; i < 2 && first + i < grid.rows; ++i) {
    std::u32string line = lines[i];
    // Cutting the line to the grid's width keeps `start` from going negative, and so at() within
    // the row.
    if (static_cast<int>(line.size()) > grid.columns) line.resize(static_cast<size_t>(grid.columns));
    const int start = (grid.columns - static_cast<int>(line.size())) / 2;
    for (size_t c = 0; c < line.size(); ++c) grid.at(start + static_cast<int>(c), first + i).glyph = line[c];
  }
}

}  // namespace platform::terminal

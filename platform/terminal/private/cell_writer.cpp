#include "platform/terminal/private/cell_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/shared/text/cp437.h"

namespace platform::terminal {

namespace {

// Runs of blank cells at least this long are erased in one sequence rather than written.
constexpr int kEraseRun = 8;
// Gaps of unchanged cells up to this long between changed ones are written again.
constexpr int kLongestGap = 3;

void appendNumber(std::string& out, int number) { out += std::to_string(number); }

int distance(const picture::Rgb& a, const picture::Rgb& b) {
  const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
  return r * r + g * g + bl * bl;
}

// The nearest of the 240 indexed colours whose look every terminal agrees on: the 6 x 6 x 6 cube
// and the grey ramp (the first 16 are the terminal's own choice).
int nearestIndexed(const picture::Rgb& rgb) {
  constexpr std::array<int, 6> kLevels = {0, 95, 135, 175, 215, 255};
  const auto level = [&](int value) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
      if (std::abs(kLevels[static_cast<size_t>(i)] - value) < std::abs(kLevels[static_cast<size_t>(best)] - value)) best = i;
    }
    return best;
  };
  const int r = level(rgb.r), g = level(rgb.g), b = level(rgb.b);
  const picture::Rgb cube{static_cast<uint8_t>(kLevels[static_cast<size_t>(r)]),
                          static_cast<uint8_t>(kLevels[static_cast<size_t>(g)]),
                          static_cast<uint8_t>(kLevels[static_cast<size_t>(b)])};
  const int average = (rgb.r + rgb.g + rgb.b) / 3;
  const int step = std::clamp((average - 8 + 5) / 10, 0, 23);
  const auto greyLevel = static_cast<uint8_t>(8 + 10 * step);
  const picture::Rgb grey{greyLevel, greyLevel, greyLevel};
  if (distance(grey, rgb) < distance(cube, rgb)) return 232 + step;
  return 16 + 36 * r + 6 * g + b;
}

// The nearest colour of the text palette, as the number of the standard colour that terminals
// show for it (their order is red, green, blue where the PC's is blue, green, red).
int nearestStandard(const picture::Rgb& rgb) {
  int best = 0;
  for (int colour = 1; colour < 16; ++colour) {
    if (distance(picture::paletteColour(colour), rgb) < distance(picture::paletteColour(best), rgb)) best = colour;
  }
  constexpr std::array<int, 8> kStandardOfPc = {0, 4, 2, 6, 1, 5, 3, 7};
  return kStandardOfPc[static_cast<size_t>(best & 7)] + (best & 8);
}

}  // namespace

void CellWriter::forget() {
  known_ = false;
  coloursKnown_ = false;
  cursorKnown_ = false;
  column_ = row_ = -1;
}

void CellWriter::moveTo(int column, int row, std::string& out) {
  if (row == row_ && column == column_) return;
  if (row == row_ && column > column_ && column_ >= 0) {
    out += "\x1b[";
    if (column - column_ > 1) appendNumber(out, column - column_);
    out += 'C';
  } else {
    out += "\x1b[";
    appendNumber(out, row + 1);
    out += ';';
    appendNumber(out, column + 1);
    out += 'H';
  }
  column_ = column;
  row_ = row;
}

void CellWriter::colour(const picture::Rgb& rgb, bool foreground, std::string& out) const {
  switch (depth_) {
    case ColourDepth::Direct:
      out += foreground ? "38;2;" : "48;2;";
      appendNumber(out, rgb.r);
      out += ';';
      appendNumber(out, rgb.g);
      out += ';';
      appendNumber(out, rgb.b);
      return;
    case ColourDepth::Indexed256:
      out += foreground ? "38;5;" : "48;5;";
      appendNumber(out, nearestIndexed(rgb));
      return;
    case ColourDepth::Standard16: {
      const int standard = nearestStandard(rgb);
      appendNumber(out, (standard & 7) + (foreground ? 30 : 40) + (standard & 8 ? 60 : 0));
      return;
    }
  }
}

void CellWriter::setColours(const TerminalCell& cell, std::string& out) {
  const bool foreground = !coloursKnown_ || !(cell.foreground == foreground_);
  const bool background = !coloursKnown_ || !(cell.background == background_);
  if (!foreground && !background) return;
  out += "\x1b[";
  if (foreground) colour(cell.foreground, true, out);
  if (foreground && background) out += ';';
  if (background) colour(cell.background, false, out);
  out += 'm';
  foreground_ = cell.foreground;
  background_ = cell.background;
  coloursKnown_ = true;
}

bool CellWriter::gapWorthWriting(const Grid& wanted, int column, int row) const {
  for (int next = column; next < std::min(column + kLongestGap, wanted.columns); ++next) {
    const TerminalCell& cell = wanted.at(next, row);
    if (!(cell == shown_.at(next, row))) return true;  // a changed cell follows the gap
    if (cell.background != background_ || (cell.glyph != U' ' && cell.foreground != foreground_) || cell.glyph > 0x7F) {
      return false;
    }
  }
  return false;
}

void CellWriter::draw(const Grid& wanted, const CursorState& cursor, std::string& out) {
  const bool whole = !known_ || shown_.columns != wanted.columns || shown_.rows != wanted.rows;
  std::string cells;
  for (int row = 0; row < wanted.rows; ++row) {
    for (int column = 0; column < wanted.columns;) {
      const TerminalCell& cell = wanted.at(column, row);
      // A glyph two columns wide is written with the column it covers.
      const int width = column + 1 < wanted.columns && wanted.at(column + 1, row).glyph == kCovered ? 2 : 1;
      if (!whole && cell == shown_.at(column, row) && (width == 1 || wanted.at(column + 1, row) == shown_.at(column + 1, row))) {
        // A short gap of unchanged cells in the colours already set is written again rather than
        // stepped over: a cell is a byte or three, a cursor move three or four.
        if (row == row_ && column == column_ && coloursKnown_ && gapWorthWriting(wanted, column, row)) {
          cp437::appendUtf8(cells, cell.glyph);
          if (++column_ >= wanted.columns) column_ = -1;
        }
        column += width;
        continue;
      }
      moveTo(column, row, cells);
      setColours(cell, cells);
      int run = 1;
      if (cell.glyph == U' ') {
        while (column + run < wanted.columns && wanted.at(column + run, row) == cell &&
               (whole || !(shown_.at(column + run, row) == cell))) {
          ++run;
        }
      }
      if (run >= kEraseRun) {
        cells += "\x1b[";
        appendNumber(cells, run);
        cells += 'X';  // erases in the current background and leaves the cursor where it is
      } else {
        run = width;
        cp437::appendUtf8(cells, cell.glyph);
        column_ += width;
        // At the last column the cursor stays put (the program turns automatic wrapping off).
        if (column_ >= wanted.columns) column_ = -1;
      }
      column += run;
    }
  }
  if (whole) {
    shown_ = wanted;
    known_ = true;
  } else if (!cells.empty()) {
    shown_.cells = wanted.cells;
  }
  // The cursor is hidden while cells are written, so that it is never seen on its way.
  const bool cursorShown = cursorKnown_ && cursor_.visible;
  if (!cells.empty() && cursorShown) out += "\x1b[?25l";
  out += cells;
  if (cursor.visible) {
    moveTo(cursor.column, cursor.row, out);
    if (!cursorKnown_ || !cursor_.visible || cursor_.insert != cursor.insert) {
      out += cursor.insert ? "\x1b[1 q" : "\x1b[3 q";  // a blinking block, a blinking underline
    }
    if (!cursorShown || !cells.empty()) out += "\x1b[?25h";
  } else if (!cursorKnown_ || cursor_.visible) {
    out += "\x1b[?25l";
  }
  cursor_ = cursor;
  cursorKnown_ = true;
}

}  // namespace platform::terminal

#pragma once
// The terminal's cells as the program wants them: the 80 x 25 screen centred in the terminal, its
// margins in the border colour, or the message that asks for a larger terminal.
#include <cstdint>
#include <vector>

#include "platform/frame.h"
#include "platform/shared/picture/picture.h"

namespace platform::terminal {

inline constexpr int kScreenColumns = 80;  // terminal columns of the screen, whatever its width

// The second column of a glyph two columns wide, which the glyph before it covers.
inline constexpr char32_t kCovered = 0xFFFFFFFF;

struct TerminalCell {
  char32_t glyph = U' ';
  picture::Rgb foreground{0xAA, 0xAA, 0xAA};
  picture::Rgb background{};
  bool operator==(const TerminalCell&) const = default;
};

struct Grid {
  int columns = 0;
  int rows = 0;
  std::vector<TerminalCell> cells;
  void resize(int columnCount, int rowCount);
  TerminalCell& at(int column, int row) {  // both from 0
    return cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
  }
  const TerminalCell& at(int column, int row) const {
    return cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
  }
  // The screen's first terminal column and row (from 0): centred.
  int left() const { return (columns - kScreenColumns) / 2; }
  int top() const { return (rows - kRows) / 2; }
  bool fits() const { return columns >= kScreenColumns && rows >= kRows; }
};

// Where the terminal's cursor stands (from 0) and how it looks.
struct CursorState {
  bool visible = false;
  bool insert = false;
  int column = 0;
  int row = 0;
  bool operator==(const CursorState&) const = default;
};

// The whole grid in the border colour, blank.
void fillMargins(const Frame& frame, Grid& grid);

// A text screen into the grid's screen area: code-page-437 glyphs as Unicode, the palette's
// colours, blinking cells as their background alone while `blinkVisible` is false, and the
// 40-column screens at two terminal columns a cell.
// `fullWidth`: the 40-column screens' letters, digits and signs as their full-width forms, each a
// glyph two columns wide (not on the Linux console, whose fonts have none).
void composeText(const Frame& frame, bool blinkVisible, Grid& grid, bool fullWidth = true);

// The graphics screen's area filled with its background colour, for a picture drawn over it.
void composeGraphicsBackground(const Frame& frame, Grid& grid);

// The cursor of the display memory, in the grid's terminal cells.
CursorState cursorOf(const Frame& frame, const Grid& grid);

// The grid of a terminal smaller than the screen: blank, with a centred request for 80 x 25.
void composeTooSmall(Grid& grid);

}  // namespace platform::terminal

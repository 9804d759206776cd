#pragma once
// Turns what the terminal shows into what the program wants, writing only the cells that differ,
// in 24-bit colour, the nearest of the 256 indexed colours, or the 16 standard ones.
#include <cstdint>
#include <string>

#include "platform/terminal/private/screen_cells.h"

namespace platform::terminal {

enum class ColourDepth : uint8_t { Direct, Indexed256, Standard16 };

class CellWriter {
 public:
  explicit CellWriter(ColourDepth depth) : depth_(depth) {}

  // Appends to `out` the escape sequences and text that make the terminal show `wanted` with
  // `cursor`. A grid of another size than the last one is written whole.
  void draw(const Grid& wanted, const CursorState& cursor, std::string& out);

  // What the terminal shows is no longer known (it was cleared or given to another program):
  // the next draw writes everything.
  void forget();

  // Something else moved the terminal's cursor (a picture was drawn): the next draw places it.
  void cursorMoved() {
    column_ = row_ = -1;
    cursorKnown_ = false;
  }

  ColourDepth depth() const { return depth_; }

 private:
  // The unchanged cells from `column` on are a short gap before a changed one, writable in the
  // current colours in a byte each.
  bool gapWorthWriting(const Grid& wanted, int column, int row) const;
  void moveTo(int column, int row, std::string& out);
  void setColours(const TerminalCell& cell, std::string& out);
  void colour(const picture::Rgb& rgb, bool foreground, std::string& out) const;

  ColourDepth depth_;
  Grid shown_;
  bool known_ = false;  // shown_ is what the terminal shows
  // The terminal's cursor and colours as last left; unknown after a forget.
  int column_ = -1;
  int row_ = -1;
  bool coloursKnown_ = false;
  picture::Rgb foreground_{};
  picture::Rgb background_{};
  CursorState cursor_{};
  bool cursorKnown_ = false;
};

}  // namespace platform::terminal

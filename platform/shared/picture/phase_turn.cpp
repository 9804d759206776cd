// What a turn of the blink or cursor phase can change on the screen.
#include <algorithm>

#include "platform/shared/picture/picture.h"

namespace picture {

// Tests the same attribute bit as composeText. The graphics screen is composed without the blink
// phase, so it has no blinking cells.
bool hasBlinkingCells(const platform::Frame& frame) {
  if (frame.mode != platform::ScreenMode::Text) return false;
  for (int row = 1; row <= platform::kRows; ++row) {
    for (int column = 1; column <= frame.width; ++column) {
      if (frame.cell(row, column).attribute & 0x80) return true;
    }
  }
  return false;
}

std::optional<TextRows> phaseTurnRows(const platform::Frame& frame, bool blinkTurned, bool cursorTurned) {
  if (frame.mode != platform::ScreenMode::Text) return std::nullopt;
  // Starts as an empty range, 26 to 0, so that the first row found sets both ends.
  TextRows rows{platform::kRows + 1, 0};
  if (blinkTurned) {
    for (int row = 1; row <= platform::kRows; ++row) {
      for (int column = 1; column <= frame.width; ++column) {
        if (frame.cell(row, column).attribute & 0x80) {
          rows.first = std::min(rows.first, row);
          // Rows are visited in rising order, so the latest is the last. Blinking cells in rows 3
          // and 20 give 3 to 20, the rows between included.
          rows.last = row;
          break;
        }
      }
    }
  }
  if (cursorTurned && frame.cursorVisible && frame.cursorRow >= 1 && frame.cursorRow <= platform::kRows) {
    rows.first = std::min(rows.first, frame.cursorRow);
    rows.last = std::max(rows.last, frame.cursorRow);
  }
  // Nothing found becomes the default empty range, 1 to 0, which is distinct from nullopt.
  if (rows.last < rows.first) rows = TextRows{};
  return rows;
}

}  // namespace picture

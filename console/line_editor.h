#pragma once
// The editor of one typed line: characters, overwrite and insert mode, cursor and word moves,
// deletions, the 255-character limit, wrapping at the right edge and scrolling of rows 1-24.
#include <cstddef>
#include <optional>
#include <string>

#include "console/console.h"

namespace console {

class LineEditor {
 public:
  static constexpr size_t kMaxLength = 255;

  explicit LineEditor(Console& console);

  // Reads one line from the cursor until Enter, with the cursor shown. Leaves the console's cursor
  // at the editing position (one beyond the last column when it stands after a full row).
  // Ctrl+C empties the keyboard, writes "*Break*" and throws ProgramEnd.
  std::string read();

 private:
  struct Place {
    int row;
    int column;
  };

  platform::KeyEvent nextKey();
  // Applies one key; false for Enter.
  bool apply(const platform::KeyEvent& key);
  bool applyCharacter(uint8_t code);
  void applyScanCode(uint8_t scanCode);
  // Stores a character at the editing position and moves on; false (with a beep) at the limit.
  bool type(uint8_t code);
  void moveRight();  // at the end of the line it types a blank
  void erase(size_t index);
  void markFrom(size_t index);
  void wordLeft();
  void wordRight();
  void toggleKeyBar();
  [[noreturn]] void breakProgram();

  Place placeOf(size_t index) const;
  Place cursorPlace() const;
  // Scrolls (and lifts a line off row 25) until the line and the cursor are on the screen.
  void keepOnScreen();
  void liftOffRow25();
  // Draws the line from `from` on and blanks the cells it no longer uses.
  void redraw(size_t from);
  void putCell(Place place, uint8_t code);
  void showCursor();

  Console& console_;
  platform::Frame& frame_;
  std::string line_;
  size_t position_ = 0;
  size_t shownLength_ = 0;  // cells from the line's start that hold line text on the screen
  size_t drawFrom_ = 0;     // first index that changed with the last key
  bool insertMode_ = false;
  int startRow_ = 1;
  int startColumn_ = 1;  // may be width + 1 when the prompt ended in the last column
};

// The answer taken out of a typed line: leading blanks skipped, a quoted text or the text up to a
// comma without its trailing blanks. Nothing when more than blanks follows it ("Redo from start").
std::optional<std::string> takeAnswer(const std::string& line);

}  // namespace console

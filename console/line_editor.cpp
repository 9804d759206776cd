/*
 * Reads one line of input by editing a string and mirroring it into the screen cells. Each pass of
 * read takes a key, changes the text or the editing position, scrolls if needed, redraws from the
 * first changed index and places the cursor. Screen places are computed from startRow_,
 * startColumn_ and the current width, so whatever shifts the text on the screen must adjust
 * startRow_ too. Enter ends the loop normally, while Ctrl+C leaves it by an exception. The free
 * function at the end works on a finished string.
 */
#include "console/line_editor.h"

#include <algorithm>

#include "platform/scan_codes.h"

namespace console {

namespace {
using platform::kBlank;
using platform::kScrollRows;
constexpr int kBarRow = platform::kRows;
// The largest size_t, so that the minimum taken in markFrom lets any real index replace it.
constexpr size_t kNothingToDraw = static_cast<size_t>(-1);
constexpr size_t kTabStop = 8;

// Words for the word moves are runs of letters and digits, the accented letters included.
bool isWordCharacter(uint8_t code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
         (code >= 128 && code <= 154) || (code >= 160 && code <= 165);
}

namespace scan = platform::scan;
}  // namespace

LineEditor::LineEditor(Console& console) : console_(console), frame_(console.host_.frame()) {}

std::string LineEditor::read() {
  startRow_ = frame_.cursorRow;
  startColumn_ = frame_.cursorColumn;
  line_.clear();
  position_ = 0;
  shownLength_ = 0;
  insertMode_ = false;
  // The cursor shows only while the line is read, however reading ends.
  struct CursorHider {
    LineEditor& editor;
    ~CursorHider() {
      editor.frame_.cursorVisible = false;
      editor.frame_.cursorInsert = false;
      editor.console_.host_.markDirty();
    }
  } hider{*this};
  showCursor();
  for (;;) {
    drawFrom_ = kNothingToDraw;
    const bool goesOn = apply(nextKey());
    // Scrolling comes before drawing because it changes startRow_, from which redraw and
    // showCursor compute their places. Enter passes through these steps too, so the cursor is
    // placed before the line is returned.
    keepOnScreen();
    if (drawFrom_ != kNothingToDraw) redraw(drawFrom_);
    showCursor();
    if (!goesOn) return line_;
  }
}

platform::KeyEvent LineEditor::nextKey() {
  // Straight from the keyboard: the break trap stays waiting until the line is complete.
  Host& host = console_.host_;
  for (;;) {
    host.pump();
    if (std::optional<platform::KeyEvent> key = host.keyboard().take()) return *key;
    host.idle({platform::Wait::kNever, true});
  }
}

bool LineEditor::apply(const platform::KeyEvent& key) {
  if (key.character != 0) return applyCharacter(key.character);
  applyScanCode(key.scanCode);
  return true;
}

bool LineEditor::applyCharacter(uint8_t code) {
  switch (code) {
    case 13:
      return false;
    case 3:
      // Does not return, so control cannot fall into the next case.
      breakProgram();
    case 2:
      wordLeft();
      break;
    case 5:
      line_.erase(position_);
      markFrom(position_);
      break;
    case 6:
      wordRight();
      break;
    // Backspace at the start of the line deletes the character under the cursor instead.
    case 8:
      if (position_ > 0) {
        erase(--position_);
      } else if (!line_.empty()) {
        erase(0);
      }
      break;
    case 9:
      // Types at least one blank and stops at the next multiple of 8 counted from the line's
      // start, not the screen column: from position 3 it types five. The break matters at the
      // length limit: position 255 is no multiple of 8, so the loop would never end.
      do {
        if (!type(kBlank)) break;
      } while (position_ % kTabStop != 0);
      break;
    case 10:
      break;
    case 11:
      position_ = 0;
      break;
    case 14:
      position_ = line_.size();
      break;
    case 18:
      insertMode_ = !insertMode_;
      break;
    case 20:
      toggleKeyBar();
      break;
    case 21:
    case 27:
      line_.clear();
      markFrom(0);
      position_ = 0;
      break;
    case 28:
      moveRight();
      break;
    case 29:
      if (position_ > 0) --position_;
      break;
    case 1:
    case 4:
    case 15:
    case 16:
    case 17:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
      type(code);
      break;
    default:
      if (code >= 32) {
        type(code);
      } else {
        console_.beep();  // Ctrl+G, Ctrl+L and the codes 30 and 31
      }
      break;
  }
  return true;
}

void LineEditor::applyScanCode(uint8_t scanCode) {
  switch (scanCode) {
    case scan::kHome:
      position_ = 0;
      break;
    case scan::kEnd:
      position_ = line_.size();
      break;
    case scan::kLeft:
      if (position_ > 0) --position_;
      break;
    case scan::kRight:
      moveRight();
      break;
    case scan::kCtrlLeft:
      wordLeft();
      break;
    case scan::kCtrlRight:
      wordRight();
      break;
    case scan::kCtrlEnd:
      line_.erase(position_);
      markFrom(position_);
      break;
    case scan::kDel:
      if (position_ < line_.size()) erase(position_);
      break;
    case scan::kIns:
      insertMode_ = !insertMode_;
      break;
    default:
      // Function keys are ignored silently; other unhandled scan codes beep.
      if (!scan::isFunctionKey(scanCode)) console_.beep();
      break;
  }
}

// The limit applies only where the line would grow, so overwriting inside a full line still works.
bool LineEditor::type(uint8_t code) {
  if (insertMode_ || position_ == line_.size()) {
    if (line_.size() >= kMaxLength) {
      console_.beep();
      return false;
    }
    line_.insert(position_, 1, static_cast<char>(code));
  } else {
    line_[position_] = static_cast<char>(code);
  }
  markFrom(position_);
  ++position_;
  return true;
}

void LineEditor::moveRight() {
  if (position_ < line_.size()) {
    ++position_;
  } else {
    type(kBlank);
  }
}

void LineEditor::erase(size_t index) {
  line_.erase(index, 1);
  markFrom(index);
}

void LineEditor::markFrom(size_t index) { drawFrom_ = std::min(drawFrom_, index); }

// Skips separators to the left, then the word before them: in "foo, bar" the position goes from 8
// to 5, then to 0.
void LineEditor::wordLeft() {
  while (position_ > 0 && !isWordCharacter(static_cast<uint8_t>(line_[position_ - 1]))) --position_;
  while (position_ > 0 && isWordCharacter(static_cast<uint8_t>(line_[position_ - 1]))) --position_;
}

// Leaves the current word, then skips separators up to the next one: in "foo, bar" from 0 to 5.
// Unlike moveRight it stops at the line's end without typing.
void LineEditor::wordRight() {
  while (position_ < line_.size() && isWordCharacter(static_cast<uint8_t>(line_[position_]))) ++position_;
  while (position_ < line_.size() && !isWordCharacter(static_cast<uint8_t>(line_[position_]))) ++position_;
}

void LineEditor::toggleKeyBar() {
  if (console_.keyBarShown()) {
    console_.hideKeyBar();
    return;
  }
  // The bar occupies row 25, so a line begun there has to move up before the bar is drawn.
  if (startRow_ == kBarRow) liftOffRow25();
  console_.showKeyBar();
}

void LineEditor::breakProgram() {
  console_.host_.keyboard().clear();
  // Moving to the end first makes the message follow the whole line instead of overwriting its
  // tail.
  position_ = line_.size();
  showCursor();
  frame_.cursorVisible = false;
  console_.write("*Break*");
  console_.newline();
  throw ProgramEnd{0, true};
}

// Treats the rows as one run of cells. With width 40, start row 10 and start column 5, index 36
// gives offset 40, hence row 11, column 1. A start column of width + 1 likewise puts index 0 on
// the next row.
LineEditor::Place LineEditor::placeOf(size_t index) const {
  const int width = frame_.width;
  const int offset = startColumn_ - 1 + static_cast<int>(index);
  return {startRow_ + offset / width, offset % width + 1};
}

// With width 40 and start column 1, position 40 at the end of the line gives column 41 of the
// start row, not column 1 of the next. The offset > 0 test keeps an empty line at column 1 from
// landing a row too high.
LineEditor::Place LineEditor::cursorPlace() const {
  const int width = frame_.width;
  const int offset = startColumn_ - 1 + static_cast<int>(position_);
  // After a character in the last column the cursor waits there, as after written text.
  if (position_ == line_.size() && offset > 0 && offset % width == 0) return {startRow_ + offset / width - 1, width + 1};
  return placeOf(position_);
}

void LineEditor::keepOnScreen() {
  for (;;) {
    int bottom = cursorPlace().row;
    // The text can reach below the cursor when editing in its middle, so its last character counts
    // too.
    if (!line_.empty()) bottom = std::max(bottom, placeOf(line_.size() - 1).row);
    // A line begun on row 25 may stay there while it fits on that row; rows 1-24 scroll.
    const int lastRow = startRow_ == kBarRow ? kBarRow : kScrollRows;
    if (bottom <= lastRow) return;
    // A line that outgrows row 25 first moves to row 24; the next pass then finds its second row
    // on 25 and scrolls once more, leaving the start on row 23.
    if (startRow_ == kBarRow) {
      liftOffRow25();
    } else {
      console_.scrollUp();
      --startRow_;
    }
  }
}

void LineEditor::liftOffRow25() {
  // Row 25 never scrolls: its part of the line moves to the freshly blanked row 24.
  console_.scrollUp();
  const uint8_t attribute = console_.attribute();
  for (int column = 1; column <= platform::kMaxColumns; ++column) {
    frame_.cell(kScrollRows, column) = frame_.cell(kBarRow, column);
    frame_.cell(kBarRow, column) = {kBlank, attribute};
  }
  // On the graphics screen text is visible only as pixels, so both rows are drawn again from their
  // cells.
  if (frame_.mode == platform::ScreenMode::Graphics) {
    for (int column = 1; column <= frame_.width; ++column) {
      console_.drawGlyphCell(kScrollRows, column, frame_.cell(kScrollRows, column).character);
      console_.drawGlyphCell(kBarRow, column, kBlank);
    }
  }
  startRow_ = kScrollRows;
  console_.host_.markDirty();
}

void LineEditor::redraw(size_t from) {
  // Running to the longer of the old and new lengths blanks leftovers: if 10 characters shrink to
  // 6, indexes 6 to 9 are overwritten with blanks.
  const size_t end = std::max(line_.size(), shownLength_);
  for (size_t i = from; i < end; ++i) {
    putCell(placeOf(i), i < line_.size() ? static_cast<uint8_t>(line_[i]) : kBlank);
  }
  shownLength_ = line_.size();
}

void LineEditor::putCell(Place place, uint8_t code) {
  if (place.row < 1 || place.row > platform::kRows) return;
  frame_.cell(place.row, place.column) = {code, console_.attribute()};
  if (frame_.mode == platform::ScreenMode::Graphics) console_.drawGlyphCell(place.row, place.column, code);
  console_.host_.markDirty();
}

void LineEditor::showCursor() {
  const Place place = cursorPlace();
  frame_.cursorRow = place.row;
  frame_.cursorColumn = place.column;
  frame_.cursorVisible = true;
  frame_.cursorInsert = insertMode_;
  console_.host_.markDirty();
}

// An empty line yields an empty answer, not nullopt. With quotes, "a, b" keeps its comma, whereas
// an unquoted a,b is refused.
std::optional<std::string> takeAnswer(const std::string& line) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  size_t start = 0;
  while (start < line.size() && isBlank(line[start])) ++start;
  if (start < line.size() && line[start] == '"') {
    const size_t close = line.find('"', start + 1);
    // An unclosed quote takes the rest of the line, trailing blanks included.
    if (close == std::string::npos) return line.substr(start + 1);
    for (size_t i = close + 1; i < line.size(); ++i) {
      if (!isBlank(line[i])) return std::nullopt;
    }
    return line.substr(start + 1, close - start - 1);
  }
  if (line.find(',', start) != std::string::npos) return std::nullopt;
  std::string answer = line.substr(start);
  while (!answer.empty() && answer.back() == ' ') answer.pop_back();
  return answer;
}

}  // namespace console

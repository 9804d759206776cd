// The line input: the editing keys, the answer taken out of the line, "Redo from start", the
// 255-character limit, wrapping and scrolling while typing, the cursor, Ctrl+C and the break key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_platform.h"

namespace {

using platform::KeyEvent;

constexpr uint8_t kCtrlT = 20;
const KeyEvent kEnter{13, 0, 0};
const KeyEvent kHome{0, 71, 0}, kEnd{0, 79, 0}, kLeft{0, 75, 0}, kRight{0, 77, 0}, kDel{0, 83, 0}, kIns{0, 82, 0};
const KeyEvent kUp{0, 72, 0}, kDown{0, 80, 0}, kCtrlHome{0, 119, 0}, kF1{0, 59, 0}, kF12{0, 134, 0};
const KeyEvent kCtrlLeft{0, 115, 0}, kCtrlRight{0, 116, 0}, kCtrlEnd{0, 117, 0};
const KeyEvent kBackspace{8, 0, 0}, kEsc{27, 0, 0}, kTab{9, 0, 0};
KeyEvent ctrl(char letter) { return {static_cast<uint8_t>(letter & 31), 0, platform::kCtrl}; }
KeyEvent code(int c) { return {static_cast<uint8_t>(c), 0, 0}; }

struct LineInput : ::testing::Test {
  // The cursor as a presented screen showed it.
  struct Shown {
    bool visible, insert;
    int row, column;
  };
  testing_support::TestPlatform platform;
  console::Host host{platform};
  console::Console console{host};
  testing_support::KeyScript typing{platform};
  std::vector<Shown> shown;

  LineInput() {
    platform.onPresent = [this](const platform::Frame& frame) {
      shown.push_back({frame.cursorVisible, frame.cursorInsert, frame.cursorRow, frame.cursorColumn});
    };
  }

  void press(const KeyEvent& key) { typing.key(key); }
  void press(const std::vector<KeyEvent>& list) {
    for (const KeyEvent& key : list) press(key);
  }
  void type(const std::string& text) { typing.type(text); }
  // Throws away what a case left unread, for the next case of a table.
  void drain() {
    platform.quitWhenKeysUsed = false;
    platform.advance(60'000'000);
    host.pump();
    host.keyboard().clear();
    typing.atMicros = 0;
  }
  // Reads a line; the last key long after the others makes a read that waits for more than it
  // was given end the program instead of hanging, and the test fails on the ProgramEnd.
  std::string read(const std::string& prompt = "") {
    typing.end();
    return console.inputLine(prompt);
  }
  std::string row(int r) const { return testing_support::rowText(host.frame(), r); }
  std::string text(int r, int column, int length) const {
    return row(r).substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
  }
  int beeps() const { return platform.beeps(); }
  std::pair<int, int> cursor() const { return {console.cursorRow(), console.cursorColumn()}; }
};

// Every editing key, seen through the answer it leaves and the beeps it gives.
TEST_F(LineInput, EditingKeys) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    std::string answer;
    int beeps;
  };
  auto keys = [](const std::string& text) {
    std::vector<KeyEvent> out;
    for (char c : text) out.push_back(code(static_cast<uint8_t>(c)));
    return out;
  };
  auto join = [](std::vector<std::vector<KeyEvent>> parts) {
    std::vector<KeyEvent> out;
    for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const std::vector<Case> cases = {
      {"overwrite is the starting mode", join({keys("abc"), {kHome}, keys("X")}), "Xbc", 0},
      {"Ins switches to insert", join({keys("abc"), {kHome, kIns}, keys("XY")}), "XYabc", 0},
      {"Ctrl+R switches to insert and back", join({keys("abc"), {kHome, ctrl('r')}, keys("X"), {ctrl('r')}, keys("Y")}),
       "XYbc", 0},
      {"Backspace deletes before", join({keys("abc"), {kLeft, kBackspace}}), "ac", 0},
      {"Backspace at the start deletes at it", join({keys("abc"), {kHome, kBackspace}}), "bc", 0},
      {"Ctrl+H is Backspace", join({keys("abc"), {ctrl('h')}}), "ab", 0},
      {"Del deletes at the position", join({keys("abc"), {kHome, kDel}}), "bc", 0},
      {"Del at the end does nothing", join({keys("abc"), {kDel}}), "abc", 0},
      {"Left, and Ctrl+] is Left", join({keys("abc"), {kLeft, code(29)}, keys("X")}), "aXc", 0},
      {"Left at the start stays", join({keys("ab"), {kHome, kLeft}, keys("X")}), "Xb", 0},
      {"Right moves over the line", join({keys("abc"), {kHome, kRight}, keys("X")}), "aXc", 0},
      {"Right at the end types a blank", join({keys("ab"), {kRight}, keys("c")}), "ab c", 0},
      {"Ctrl+\\ is Right", join({keys("ab"), {code(28), code(28)}, keys("c")}), "ab  c", 0},
      {"Home and End", join({keys("bc"), {kHome, kEnd}, keys("d"), {ctrl('k')}, keys("a"), {ctrl('n')}, keys("e")}),
       "acde", 0},
      {"Ctrl+Left to the word before", join({keys("one two three"), {kCtrlLeft, kCtrlLeft}, keys("X")}), "one Xwo three",
       0},
      {"Ctrl+B from inside a word to its start", join({keys("one two"), {kLeft, ctrl('b')}, keys("X")}), "one Xwo", 0},
      {"Ctrl+Left skips what is not a word", join({keys("ab -- cd"), {kCtrlLeft, kCtrlLeft}, keys("X")}), "Xb -- cd", 0},
      {"Ctrl+Right to the next word", join({keys("one.. two"), {kHome, kCtrlRight}, keys("X")}), "one.. Xwo", 0},
      {"Ctrl+F past the last word to the end", join({keys("one two"), {kHome, ctrl('f'), ctrl('f')}, keys("X")}),
       "one twoX", 0},
      {"accented letters are word characters", join({keys("ab\x82\x85 cd"), {kCtrlLeft, kCtrlLeft}, keys("X")}),
       "Xb\x82\x85 cd", 0},
      {"Ctrl+End deletes to the end", join({keys("abcdef"), {kLeft, kLeft, kLeft, kCtrlEnd}}), "abc", 0},
      {"Ctrl+E is Ctrl+End", join({keys("abcdef"), {kHome, kRight, ctrl('e')}}), "a", 0},
      {"Esc erases the line", join({keys("abc"), {kEsc}, keys("d")}), "d", 0},
      {"Ctrl+U erases the line", join({keys("abc"), {kLeft, ctrl('u')}, keys("d")}), "d", 0},
      {"Tab blanks to the next multiple of 8", join({keys("ab"), {kTab}, keys("c")}), "ab      c", 0},
      {"Tab on a multiple of 8 goes 8 further", join({keys("12345678"), {kTab}, keys("x")}),
       "12345678        x", 0},
      {"Tab counts from the start of the line", join({keys("\""), {kTab}, keys("x\"")}), "       x", 0},
      {"Tab overwrites in overwrite mode", join({keys("abcdefghij"), {kHome, kRight, kTab}}), "a       ij", 0},
      {"function keys do nothing", join({keys("a"), {kF1, kF12}, keys("b")}), "ab", 0},
      {"Ctrl+J does nothing", join({keys("a"), {ctrl('j')}, keys("b")}), "ab", 0},
      {"keys without an editing meaning beep", join({keys("a"), {kUp, kDown, kCtrlHome, ctrl('g'), ctrl('l')}, keys("b")}),
       "ab", 5},
      {"codes 30 and 31 beep", join({keys("a"), {code(30), code(31)}}), "a", 2},
      {"the stored control codes", {ctrl('a'), ctrl('d'), ctrl('o'), ctrl('p'), ctrl('q'), ctrl('s'), ctrl('v'), ctrl('z')},
       "\x01\x04\x0F\x10\x11\x13\x16\x1A", 0},
      {"code-page-437 characters as typed", keys("Jos\x82 \xA0\xFF"), "Jos\x82 \xA0\xFF", 0},
      {"Ctrl+M ends the line wherever the position is", join({keys("abc"), {kHome, ctrl('m')}}), "abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.sounds.clear();
    console.clear();
    press(c.keys);
    press(kEnter);
    try {
      EXPECT_EQ(read(), c.answer);
    } catch (const console::ProgramEnd&) {
      ADD_FAILURE() << "the line was not ended";
    }
    EXPECT_EQ(beeps(), c.beeps);
    drain();
  }
}

// The answer taken out of the typed line, and lines refused with "Redo from start".
TEST_F(LineInput, AnswerTakenOutOfTheLine) {
  struct Case {
    std::string typed;
    std::string answer;  // empty with refused
    bool refused;
  };
  const Case cases[] = {
      {"   Anna   ", "Anna", false},
      {"\"   Anna   \"", "   Anna   ", false},
      {"  \"a,b\"  ", "a,b", false},
      {"\"no closing quote ", "no closing quote ", false},
      {"ab\"c\"", "ab\"c\"", false},
      {"", "", false},
      {"     ", "", false},
      {"\"\"", "", false},
      {"a,b", "", true},
      {"12,", "", true},
      {",", "", true},
      {"\"ab\"c", "", true},
      {"\"ab\" ,", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    console.clear();
    console.locate(5, 1);
    type(c.typed);
    press(kEnter);
    if (c.refused) {
      type("ok");
      press(kEnter);
    }
    EXPECT_EQ(read("Nome"), c.refused ? "ok" : c.answer);
    if (c.refused) {
      // The refused line, an empty row, the message, and the prompt again below it.
      EXPECT_EQ(row(5).substr(0, 6 + c.typed.size()), "Nome? " + c.typed);
      EXPECT_EQ(row(6), std::string(80, ' '));
      EXPECT_EQ(row(7), "Redo from start" + std::string(65, ' '));
      EXPECT_EQ(text(8, 1, 9), "Nome? ok ");
      EXPECT_EQ(cursor(), std::make_pair(9, 1));
    } else {
      EXPECT_EQ(cursor(), std::make_pair(6, 1));
      EXPECT_EQ(row(7), std::string(80, ' '));
    }
    drain();
  }
}

TEST_F(LineInput, PromptAnswerColumnAndTheRowBelow) {
  console.setColor(10, 6);
  console.locate(10, 14);
  type("3");
  press(kEnter);
  EXPECT_EQ(read("Quanti giocatori (1-4)"), "3");
  EXPECT_EQ(text(10, 14, 25), "Quanti giocatori (1-4)? 3");
  EXPECT_EQ(host.frame().cell(10, 38).character, '3');
  EXPECT_EQ(host.frame().cell(10, 38).attribute, platform::makeAttribute(10, 6, false));
  EXPECT_EQ(cursor(), std::make_pair(11, 1));
}

// The cursor shows while the line is read, taller in insert mode, and is hidden afterwards.
TEST_F(LineInput, CursorShownOnlyWhileReading) {
  console.locate(3, 1);
  type("ab");
  press(kIns);
  type("c");
  press(kEnter);
  EXPECT_FALSE(host.frame().cursorVisible);
  read();
  EXPECT_FALSE(host.frame().cursorVisible);
  bool sawOverwrite = false, sawInsert = false;
  for (const Shown& screen : shown) {
    if (screen.visible && !screen.insert && screen.row == 3 && screen.column == 5) sawOverwrite = true;  // after "? ab"
    if (screen.visible && screen.insert) sawInsert = true;
  }
  EXPECT_TRUE(sawOverwrite);
  EXPECT_TRUE(sawInsert);
  host.pump();
  ASSERT_FALSE(shown.empty());
  EXPECT_FALSE(shown.back().visible);
}

// Lines that reach the right edge wrap; on row 24 the screen scrolls while typing, and later
// edits still land on the line's cells where the scroll moved them.
TEST_F(LineInput, WrappingAndScrollingWhileTyping) {
  for (int r : {1, 2, 3}) {
    console.locate(r, 1);
    console.write("row " + std::to_string(r));
  }
  console.locate(24, 75);
  type("abcdefghij");  // "? " in 75-76, then 4 characters on the row and 6 on the next
  press(kHome);
  type("X");
  press(kEnd);
  press(kEnter);
  EXPECT_EQ(read(), "Xbcdefghij");
  EXPECT_EQ(text(1, 1, 5), "row 3");  // one scroll while typing, one for Enter
  EXPECT_EQ(text(22, 75, 6), "? Xbcd");
  EXPECT_EQ(text(23, 1, 7), "efghij ");
  EXPECT_EQ(row(24), std::string(80, ' '));
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

TEST_F(LineInput, WhereEnterLeavesTheCursor) {
  struct Case {
    const char* what;
    int width, row, column;
    std::vector<KeyEvent> extra;  // after typing
    int length;
    int endRow, endColumn;
  };
  const Case cases[] = {
      {"one row", 80, 5, 1, {}, 3, 6, 1},
      {"the line ends in the last column: one row down only", 80, 5, 1, {}, 78, 6, 1},
      {"wrapped, position on the second row", 80, 5, 75, {}, 10, 7, 1},
      {"wrapped, position moved back to the first row", 80, 5, 75, {kHome}, 10, 6, 1},
      {"40 columns", 40, 5, 1, {}, 45, 7, 1},
      {"on row 24 the screen scrolls", 80, 24, 1, {}, 2, 24, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console.setWidth(c.width);
    console.clear();
    console.locate(c.row, c.column);
    type(std::string(static_cast<size_t>(c.length), 'q'));
    press(c.extra);
    press(kEnter);
    EXPECT_EQ(read(), std::string(static_cast<size_t>(c.length), 'q'));
    EXPECT_EQ(cursor(), std::make_pair(c.endRow, c.endColumn));
    drain();
  }
}

// Deleting leaves no stale characters behind on the screen, also across a wrap.
TEST_F(LineInput, ShrinkingLineIsBlankedOnTheScreen) {
  console.locate(5, 70);
  type("abcdefghijklmno");  // "? " in 70-71, a-i in 72-80, j-o on row 6
  press({kHome, kDel, kDel, kDel});
  press(kEnter);
  EXPECT_EQ(read(), "defghijklmno");
  EXPECT_EQ(text(5, 70, 11), "? defghijkl");
  EXPECT_EQ(text(6, 1, 6), "mno   ");
  console.locate(8, 1);
  type("abcdef");
  press(kEsc);
  type("z");
  press(kEnter);
  EXPECT_EQ(read(), "z");
  EXPECT_EQ(text(8, 1, 9), "? z      ");
}

// The line holds 255 characters: a further one is refused with a beep, however it comes.
TEST_F(LineInput, LineOf255Characters) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> last;
    int beeps;
    std::string tail;  // the answer's last characters
  };
  const Case cases[] = {
      {"one more character", {code('y')}, 1, "xxx"},
      {"Right at the end", {kRight}, 1, "xxx"},
      {"Tab at the end", {kTab}, 1, "xxx"},
      {"insert in the middle", {kHome, kIns, code('y')}, 1, "xxx"},
      {"overwrite in the middle still works", {kHome, code('y')}, 0, "xxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.sounds.clear();
    console.clear();
    console.locate(1, 1);
    type(std::string(255, 'x'));
    press(c.last);
    press(kEnter);
    const std::string answer = read();
    EXPECT_EQ(answer.size(), 255u);
    EXPECT_EQ(answer.substr(252), c.tail);
    EXPECT_EQ(beeps(), c.beeps);
    drain();
  }
  // A Tab that meets the limit part-way types what fits.
  platform.sounds.clear();
  console.clear();
  type(std::string(250, 'x'));
  press(kTab);
  press(kEnter);
  const std::string answer = read();
  EXPECT_EQ(answer, std::string(250, 'x'));  // the five blanks that fit are trailing, and taken off
  EXPECT_EQ(beeps(), 1);
}

TEST_F(LineInput, CtrlTShowsAndHidesTheKeyBar) {
  console.locate(10, 1);
  type("ab");
  press(ctrl('t'));
  type("c");
  press(kEnter);
  EXPECT_EQ(read(), "abc");
  EXPECT_TRUE(console.keyBarShown());
  EXPECT_NE(row(25), std::string(80, ' '));
  drain();
  console.locate(12, 1);
  press(code(kCtrlT));
  press(kEnter);
  EXPECT_EQ(read(), "");
  EXPECT_FALSE(console.keyBarShown());
  EXPECT_EQ(row(25), std::string(80, ' '));
}

// A line begun on row 25 moves up to row 24 when it wraps or when the key bar takes row 25.
TEST_F(LineInput, LineOnRow25) {
  for (bool byKeyBar : {false, true}) {
    SCOPED_TRACE(byKeyBar ? "key bar" : "wrap");
    console.hideKeyBar();
    console.clear();
    console.locate(24, 1);
    console.write("above");
    console.locate(25, 70);
    if (byKeyBar) {
      type("ab");
      press(ctrl('t'));
      type("cd");
    } else {
      type("abcdefghijkl");
    }
    press(kEnter);
    const std::string answer = read();
    EXPECT_EQ(answer, byKeyBar ? "abcd" : "abcdefghijkl");
    // Each move up and the Enter on row 24 scroll once.
    EXPECT_EQ(text(byKeyBar ? 22 : 21, 1, 5), "above");
    EXPECT_EQ(text(byKeyBar ? 23 : 22, 70, 6), "? abcd");
    if (!byKeyBar) {
      EXPECT_EQ(text(23, 1, 4), "jkl ");
    }
    EXPECT_EQ(console.keyBarShown(), byKeyBar);
    if (!byKeyBar) {
      EXPECT_EQ(row(25), std::string(80, ' '));
    }
    drain();
  }
}

TEST_F(LineInput, CtrlCEndsTheProgramWithBreak) {
  console.locate(6, 1);
  type("abc");
  // Ctrl+C and two keys typed ahead of it: the keys are thrown away with the buffer.
  typing.key(ctrl('c'));
  platform.press(code('x'), typing.atMicros);
  platform.press(code('y'), typing.atMicros);
  typing.end();
  try {
    console.inputLine("");
    FAIL() << "the line input returned";
  } catch (const console::ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(platform.keysLeft(), 1u) << "ended at Ctrl+C, not at the end of the keys";
  EXPECT_EQ(host.keyboard().waiting(), 0u);
  EXPECT_EQ(text(6, 1, 12), "? abc*Break*");
  EXPECT_EQ(cursor(), std::make_pair(7, 1));
  EXPECT_FALSE(host.frame().cursorVisible);
}

// A break press while typing is answered once the line is complete, not before.
TEST_F(LineInput, BreakKeyAnsweredAfterEnter) {
  std::vector<std::pair<int, int>> answeredAt;
  console.trapBreak(platform::kCtrl, 70, [&] { answeredAt.push_back(cursor()); });
  console.locate(6, 1);
  type("a");
  press({0, 70, platform::kCtrl});
  press({0, 70, platform::kCtrl});  // a second press while the first waits adds nothing
  type("b");
  press(kEnter);
  EXPECT_EQ(read(), "ab");
  ASSERT_EQ(answeredAt.size(), 1u);
  EXPECT_EQ(answeredAt[0], std::make_pair(7, 1));
}

}  // namespace

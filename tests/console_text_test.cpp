// The text screen: fit rule, pending wrap, scrolling that spares row 25, blanks and tabs, colours,
// clearing, the action codes, the screen modes, and text on the graphics screen.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/host.h"
#include "fonts/cp437_fonts.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_platform.h"

namespace {

struct TextScreen : ::testing::Test {
  testing_support::TestPlatform platform;
  console::Host host{platform};
  console::Console console{host};

  platform::Frame& frame() { return host.frame(); }
  std::string row(int r) { return testing_support::rowText(frame(), r); }
  std::string text(int r, int column, int length) {
    return row(r).substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
  }
  uint8_t attr(int r, int c) { return frame().cell(r, c).attribute; }
  std::pair<int, int> cursor() { return {console.cursorRow(), console.cursorColumn()}; }
  // Fills rows 1-25 with a letter per row, so moves and blanks show.
  void fillRows() {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) frame().cell(r, c) = {static_cast<uint8_t>('A' + r - 1), 0x1E};
    }
  }
};

TEST_F(TextScreen, StartsBlankGreyOnBlackWithTheCursorHiddenAtHome) {
  EXPECT_EQ(console.width(), 80);
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  EXPECT_FALSE(frame().cursorVisible);
  EXPECT_EQ(row(25), std::string(80, ' '));
  EXPECT_EQ(attr(25, 80), 0x07);
  console.write("x");
  EXPECT_EQ(attr(1, 1), 0x07);
}

// The console presents only what changes the picture: the same cells written again (the menu
// rewrites its status line on every poll), a move of the hidden cursor and the same border present
// nothing; a changed letter or colour, a new border and a move of the shown cursor present once.
TEST_F(TextScreen, PresentsOnlyRealChanges) {
  console.locate(5, 10);
  console.write("Suono");
  host.pump();
  ASSERT_EQ(platform.presents, 1);
  struct Step {
    const char* what;
    std::function<void()> act;
    int presents;
  };
  const Step steps[] = {
      {"the same text again", [&] { console.locate(5, 10); console.write("Suono"); }, 0},
      {"the hidden cursor moved", [&] { console.locate(20, 1); }, 0},
      {"a new line with the cursor hidden", [&] { console.writeLine(""); }, 0},
      {"the same border", [&] { console.setColor(std::nullopt, std::nullopt, 0); }, 0},
      {"one letter changed", [&] { console.locate(5, 10); console.write("T"); }, 1},
      {"the same letter in a new colour", [&] { console.setColor(14); console.locate(5, 10); console.write("T"); }, 1},
      {"a new border", [&] { console.setColor(std::nullopt, std::nullopt, 3); }, 1},
      {"the shown cursor moved", [&] { frame().cursorVisible = true; console.locate(1, 1); }, 1},
  };
  for (const Step& step : steps) {
    const int before = platform.presents;
    step.act();
    host.pump();
    host.pump();
    EXPECT_EQ(platform.presents - before, step.presents) << step.what;
  }
}

// Where a text starts and where the cursor ends, for the fit rule and the pending wrap.
TEST_F(TextScreen, FitRuleAndPendingWrap) {
  struct Case {
    int width;
    int column;
    int length;
    bool line;  // writeLine
    int startRow, startColumn;
    int endRow, endColumn;
  };
  const Case cases[] = {
      {80, 1, 80, true, 5, 1, 6, 1},    // a full row and a newline: one row down only
      {40, 1, 40, true, 5, 1, 6, 1},
      {80, 76, 6, false, 6, 1, 6, 7},   // does not fit: starts on the next row
      {80, 76, 5, false, 5, 76, 5, 81}, // ends in the last column: wrap pending
      {80, 76, 5, true, 5, 76, 6, 1},
      {80, 1, 100, false, 5, 1, 6, 21},  // longer than a row from column 1: wraps in place
      {80, 30, 100, false, 6, 1, 7, 21}, // longer than a row elsewhere: new row, then wraps
      {80, 30, 0, true, 5, 30, 6, 1},    // an empty text always fits
      {40, 36, 5, false, 5, 36, 5, 41},
      {40, 36, 6, false, 6, 1, 6, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "width " << c.width << " column " << c.column << " length " << c.length);
    console.setWidth(c.width);
    console.clear();
    console.locate(5, c.column);
    const std::string textToWrite(static_cast<size_t>(c.length), 'x');
    if (c.line) {
      console.writeLine(textToWrite);
    } else {
      console.write(textToWrite);
    }
    EXPECT_EQ(cursor(), std::make_pair(c.endRow, c.endColumn));
    if (c.length > 0) {
      EXPECT_EQ(frame().cell(c.startRow, c.startColumn).character, 'x');
      if (c.startColumn > 1) {
        EXPECT_EQ(frame().cell(c.startRow, c.startColumn - 1).character, ' ');
      }
    }
    if (c.startRow == 6) {
      EXPECT_EQ(row(5), std::string(static_cast<size_t>(c.width), ' '));
    }
  }
}

TEST_F(TextScreen, PendingWrapEndsWithTheNextCharacterOrAMove) {
  console.locate(3, 80);
  console.write("a");
  EXPECT_EQ(cursor(), std::make_pair(3, 81));
  // Shown at the last column, and the next character goes to the next row.
  console.write("b");
  EXPECT_EQ(text(3, 80, 1), "a");
  EXPECT_EQ(text(4, 1, 1), "b");
  console.locate(3, 80);
  console.write("c");
  console.locate(std::nullopt, std::nullopt);  // a move, even to the same place, ends the wrap
  EXPECT_EQ(cursor(), std::make_pair(3, 80));
  console.locate(7);
  EXPECT_EQ(cursor(), std::make_pair(7, 80));
  console.locate(std::nullopt, 12);
  EXPECT_EQ(cursor(), std::make_pair(7, 12));
}

TEST_F(TextScreen, NewlineOnRow24Or25ScrollsRows1To24AndSparesRow25) {
  for (int startRow : {24, 25}) {
    SCOPED_TRACE(startRow);
    fillRows();
    console.setColor(14, 2);
    console.locate(startRow, 5);
    console.writeLine("");
    EXPECT_EQ(cursor(), std::make_pair(24, 1));
    EXPECT_EQ(row(1), std::string(80, 'B'));
    EXPECT_EQ(row(23), std::string(80, 'X'));
    EXPECT_EQ(row(24), std::string(80, ' '));
    EXPECT_EQ(attr(24, 40), platform::makeAttribute(14, 2, false));  // the new row takes the current colours
    EXPECT_EQ(row(25), std::string(80, 'Y'));
    EXPECT_EQ(attr(25, 1), 0x1E);
  }
  // Text that wraps past row 24 scrolls too.
  console.clear();
  console.locate(24, 1);
  console.write(std::string(80, 'x') + "ab");
  EXPECT_EQ(cursor(), std::make_pair(24, 3));
  EXPECT_EQ(row(23), std::string(80, 'x'));
  EXPECT_EQ(text(24, 1, 3), "ab ");
}

TEST_F(TextScreen, ClearBlanksRows1To24InTheCurrentBackgroundOnly) {
  fillRows();
  console.locate(10, 10);
  console.setColor(std::nullopt, 9);
  console.clear();
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  for (int r : {1, 12, 24}) {
    EXPECT_EQ(row(r), std::string(80, ' '));
    EXPECT_EQ(attr(r, 80), platform::makeAttribute(7, 1, false)) << r;  // 9 shows as blue
  }
  EXPECT_EQ(row(25), std::string(80, 'Y'));
  EXPECT_EQ(attr(25, 1), 0x1E);
}

TEST_F(TextScreen, SetColorGivesTheCellAttributeAndLeavesTheScreen) {
  struct Case {
    int foreground, background;
    uint8_t attribute;
  };
  const Case cases[] = {
      {26, 4, platform::makeAttribute(10, 4, true)},   // light green, blinking, on red
      {10, 14, platform::makeAttribute(10, 6, false)}, // light green on brown, background 14 never blinks
      {15, 8, platform::makeAttribute(15, 0, false)},
      {16, 13, platform::makeAttribute(0, 5, true)},
      {31, 7, platform::makeAttribute(15, 7, true)},
  };
  console.write("old");
  for (const Case& c : cases) {
    console.setColor(c.foreground, c.background);
    console.locate(2, 1);
    console.write("z");
    EXPECT_EQ(attr(2, 1), c.attribute) << c.foreground << "," << c.background;
  }
  EXPECT_EQ(attr(1, 1), 0x07);
  // Values left out keep theirs; the border is its own.
  console.setColor(9, 6, 10);
  console.setColor(std::nullopt, std::nullopt, 3);
  console.write("q");
  EXPECT_EQ(attr(2, 2), platform::makeAttribute(9, 6, false));
  EXPECT_EQ(frame().border, 3);
  console.setColor(12);
  console.write("r");
  EXPECT_EQ(attr(2, 3), platform::makeAttribute(12, 6, false));
  EXPECT_EQ(frame().border, 3);
}

// spaces and tab: the cells that become blanks and where the cursor ends.
TEST_F(TextScreen, SpacesAndTab) {
  struct Case {
    bool isTab;
    int width;
    int column;
    int argument;
    int firstBlankRow, firstBlank, lastBlank;  // lastBlank < firstBlank: no blanks
    int endRow, endColumn;
  };
  const Case cases[] = {
      {false, 80, 18, 44, 5, 18, 61, 5, 62},
      {false, 80, 71, 10, 6, 1, 0, 6, 1},    // would end exactly in the last column: none at all
      {false, 80, 71, 9, 5, 71, 79, 5, 80},
      {false, 80, 71, 12, 6, 1, 2, 6, 3},    // beyond: a newline, then (83 mod 80) - 1 blanks
      {false, 80, 10, 0, 5, 10, 9, 5, 10},
      {false, 80, 10, -4, 5, 10, 9, 5, 10},  // below 0 counts as 0
      {false, 40, 1, 20, 5, 1, 20, 5, 21},
      {true, 80, 1, 5, 5, 1, 4, 5, 5},
      {true, 80, 9, 5, 6, 1, 4, 6, 5},       // behind the cursor: a new row
      {true, 80, 5, 5, 5, 5, 4, 5, 5},       // already there: nothing
      {true, 80, 1, 85, 5, 1, 4, 5, 5},      // beyond the width: mod width
      {true, 80, 3, 160, 6, 1, 0, 6, 1},     // 160 mod 80 is 0, which counts as 1
      {true, 80, 3, 0, 6, 1, 0, 6, 1},
      {true, 40, 2, 45, 5, 2, 4, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.isTab ? "tab " : "spaces ") << c.argument << " at column " << c.column
                                      << " of " << c.width);
    console.setWidth(c.width);
    fillRows();
    console.setColor(std::nullopt, 3);
    console.locate(5, c.column);
    if (c.isTab) {
      console.tab(c.argument);
    } else {
      console.spaces(c.argument);
    }
    EXPECT_EQ(cursor(), std::make_pair(c.endRow, c.endColumn));
    const char letter = static_cast<char>('A' + c.firstBlankRow - 1);
    for (int col = 1; col <= c.width; ++col) {
      const bool blank = col >= c.firstBlank && col <= c.lastBlank;
      EXPECT_EQ(frame().cell(c.firstBlankRow, col).character, blank ? ' ' : letter) << "column " << col;
      if (blank) {
        EXPECT_EQ(attr(c.firstBlankRow, col), platform::makeAttribute(7, 3, false));
      }
    }
    console.setColor(std::nullopt, 0);
    console.setWidth(80);
  }
}

TEST_F(TextScreen, SpacesAndTabFromAPendingWrap) {
  console.locate(5, 80);
  console.write("a");
  console.tab(80);  // the cursor counts as column 81
  EXPECT_EQ(cursor(), std::make_pair(6, 80));
  EXPECT_EQ(text(6, 1, 79), std::string(79, ' '));
  console.locate(5, 80);
  console.write("a");
  console.spaces(3);  // to column 84 = 4: a newline and three blanks
  EXPECT_EQ(cursor(), std::make_pair(6, 4));
}

TEST_F(TextScreen, ActionCodesActAndOtherControlCodesShow) {
  fillRows();
  console.locate(3, 3);
  console.write("\t");
  EXPECT_EQ(cursor(), std::make_pair(3, 9));
  EXPECT_EQ(text(3, 3, 6), "      ");
  console.write("\t");  // at least one blank
  EXPECT_EQ(cursor(), std::make_pair(3, 17));
  console.write("x\ny\rz");
  EXPECT_EQ(text(3, 17, 1), "x");
  EXPECT_EQ(text(4, 1, 1), "y");
  EXPECT_EQ(text(5, 1, 1), "z");
  console.locate(10, 10);
  console.write("\x1C\x1C\x1E" "a\x1D\x1D\x1F" "b");
  EXPECT_EQ(text(9, 12, 1), "a");
  EXPECT_EQ(text(10, 11, 1), "b");
  console.write("\x0B");
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  console.write(std::string("\x13\x18\x01\x1B\x00", 5));  // shown as glyphs
  EXPECT_EQ(text(1, 1, 5), std::string("\x13\x18\x01\x1B\x00", 5));
  console.write("\x0C");
  EXPECT_EQ(row(1), std::string(80, ' '));
  EXPECT_EQ(row(25), std::string(80, 'Y'));
  EXPECT_TRUE(platform.sounds.empty());
  console.write("\x07");
  ASSERT_EQ(platform.sounds.size(), 1u);
  EXPECT_EQ(platform.sounds[0].kind, platform::SoundEvent::Kind::Bell);
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(TextScreen, LocateRowBoundsFollowTheKeyBar) {
  console.locate(25, 3);
  EXPECT_EQ(cursor(), std::make_pair(25, 3));
  console.showKeyBar();
  EXPECT_TRUE(console.keyBarShown());
  EXPECT_NE(row(25), std::string(80, ' '));
  console.locate(25, 3);
  EXPECT_EQ(console.cursorRow(), 24);
  // Scrolling and clearing keep to rows 1-24 and leave the bar alone.
  const std::string bar = row(25);
  console.clear();
  console.locate(24, 1);
  console.writeLine("x");
  EXPECT_EQ(row(25), bar);
  console.setColor(std::nullopt, 2);
  console.hideKeyBar();
  EXPECT_FALSE(console.keyBarShown());
  EXPECT_EQ(row(25), std::string(80, ' '));
  EXPECT_EQ(attr(25, 1), platform::makeAttribute(7, 2, false));
  // Hidden from the start: hiding it again changes nothing.
  frame().cell(25, 1).character = 'k';
  console.hideKeyBar();
  EXPECT_EQ(text(25, 1, 1), "k");
}

TEST_F(TextScreen, TextModeAndSetWidthResetTheScreenOnlyOnAChange) {
  // The first textMode(0, 0) is a change from colour switch 1: all 25 rows, colours 7 on 0, home.
  fillRows();
  console.setColor(14, 4);
  console.locate(9, 9);
  console.textMode(0, 0);
  EXPECT_EQ(row(1), std::string(80, ' '));
  EXPECT_EQ(row(25), std::string(80, ' '));
  EXPECT_EQ(attr(25, 80), 0x07);
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  console.write("a");
  EXPECT_EQ(attr(1, 1), 0x07);
  // The same mode again, and the same width: nothing happens.
  fillRows();
  console.setColor(14, 4);
  console.locate(9, 9);
  console.textMode(0, 0);
  console.setWidth(80);
  EXPECT_EQ(row(25), std::string(80, 'Y'));
  EXPECT_EQ(cursor(), std::make_pair(9, 9));
  console.write("b");
  EXPECT_EQ(attr(9, 9), platform::makeAttribute(14, 4, false));
  // Another width clears everything and resets the colours.
  console.setWidth(40);
  EXPECT_EQ(console.width(), 40);
  EXPECT_EQ(frame().width, 40);
  EXPECT_EQ(row(25), std::string(40, ' '));
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  console.write("c");
  EXPECT_EQ(attr(1, 1), 0x07);
}

TEST_F(TextScreen, TextModeAfterTheGraphicsScreenKeeps40Columns) {
  frame().mode = platform::ScreenMode::Graphics;  // as the graphics screen leaves it
  frame().width = 40;
  frame().pixels.fill(2);
  console.setColor(3, 1);
  console.write("hello");
  console.textMode(0, 0);
  EXPECT_EQ(frame().mode, platform::ScreenMode::Text);
  EXPECT_EQ(console.width(), 40);
  EXPECT_EQ(row(1), std::string(40, ' '));
  EXPECT_EQ(attr(1, 1), 0x07);
  EXPECT_EQ(frame().pixel(0, 0), 0);
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

struct GraphicsText : TextScreen {
  void SetUp() override {
    frame().mode = platform::ScreenMode::Graphics;
    frame().width = 40;
    frame().pixels.fill(1);
  }
  // The 64 pixels of a cell against a glyph drawn in colour 3 on colour 0.
  void expectGlyph(int r, int c, uint8_t code) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int expected = (fonts::kGlyphs8x8[code][y] & (0x80 >> x)) ? 3 : 0;
        ASSERT_EQ(frame().pixel((c - 1) * 8 + x, (r - 1) * 8 + y), expected)
            << "cell " << r << "," << c << " pixel " << x << "," << y;
      }
    }
  }
};

TEST_F(GraphicsText, CharactersReplaceTheWholeCell) {
  console.locate(9, 40);
  console.write("A");
  expectGlyph(9, 40, 'A');
  EXPECT_EQ(text(9, 40, 1), "A");
  EXPECT_EQ(frame().pixel(311, 64), 1);  // the cell to the left is untouched
  EXPECT_EQ(cursor(), std::make_pair(9, 41));
  console.locate(1, 15);
  console.write("          ");
  for (int x = 112; x <= 191; ++x) {
    for (int y = 0; y <= 7; ++y) ASSERT_EQ(frame().pixel(x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(frame().pixel(111, 0), 1);
  EXPECT_EQ(frame().pixel(192, 0), 1);
  EXPECT_EQ(frame().pixel(112, 8), 1);
  console.locate(23, 1);
  console.write("\x18");
  expectGlyph(23, 1, 24);
}

TEST_F(GraphicsText, FitRuleUses40ColumnsAndClearBlanksEveryPixel) {
  console.locate(3, 36);
  console.write("123456");
  EXPECT_EQ(text(4, 1, 6), "123456");
  expectGlyph(4, 1, '1');
  console.clear();
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  for (int y : {0, 100, 199}) {
    for (int x : {0, 160, 319}) EXPECT_EQ(frame().pixel(x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(text(4, 1, 6), "      ");
}

}  // namespace

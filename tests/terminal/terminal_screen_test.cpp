// What the terminal front end writes, read back by a real terminal emulator (libvterm): for every
// screen of the example games the emulated cells (characters, colours, cursor) are those of the
// display memory, in both blink phases, centred in a larger terminal; a phase turn writes only
// blinking cells; a terminal below 80 x 25 shows only the request for a larger one.
#include <gtest/gtest.h>
#include <vterm.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/run.h"
#include "platform/forwarding.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"
#include "platform/shared/picture/picture.h"
#include "platform/shared/text/cp437.h"
#include "platform/terminal/private/cell_writer.h"
#include "platform/terminal/private/race_picture.h"
#include "platform/terminal/private/screen_cells.h"

namespace {

namespace term = platform::terminal;
using platform::Frame;

// A terminal of `columns` x `rows` that reads what it is sent.
class Emulator {
 public:
  // A copy would free the same VTerm twice, and the library holds this object's address as the
  // callbacks' user pointer, so an Emulator stays where it was made.
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;
  Emulator(int columns, int rows) : vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    // The library keeps the pointer to this table, not a copy, so the table is static. One serves
    // every Emulator, since the object concerned comes in through `user`.
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks c{};
      c.damage = [](VTermRect rect, void* user) {
        auto* self = static_cast<Emulator*>(user);
        // The rectangle's end row and end column lie outside it. Cells are noted as (column, row),
        // counted from 0, and a cell damaged twice is noted twice.
        for (int row = rect.start_row; row < rect.end_row; ++row) {
          for (int column = rect.start_col; column < rect.end_col; ++column) self->damaged_.push_back({column, row});
        }
        return 1;
      };
      c.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->cursorVisible_ = value->boolean;
        return 1;
      };
      return c;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // Without its alternate buffer the library would not follow a switch to the alternate screen.
    vterm_screen_enable_altscreen(screen_, 1);
    // The screen must be reset before its first use. The callbacks are already set by now, so
    // cells damaged by the reset land in `damaged_`, which the next write() empties.
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vterm_); }

  // The library takes rows before columns, the other way round from this class.
  void resize(int columns, int rows) { vterm_set_size(vterm_, rows, columns); }

  void write(const std::string& bytes) {
    // Emptied first, so that damaged() tells of the latest write alone. The callbacks fill it
    // again during the two calls below.
    damaged_.clear();
    vterm_input_write(vterm_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }

  struct Cell {
    char32_t glyph;
    picture::Rgb foreground, background;
  };
  // Column and row count from 0 here, while the display memory's count from 1.
  Cell cell(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    // A cell's colour may be held as an index or as the terminal's default. The `rgb` fields read
    // below are valid only after this conversion.
    vterm_screen_convert_color_to_rgb(screen_, &cell.fg);
    vterm_screen_convert_color_to_rgb(screen_, &cell.bg);
    // A cell never written, or erased, holds 0 and looks just like a space, so the two compare as
    // equal.
    const char32_t glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    return {glyph, {cell.fg.rgb.red, cell.fg.rgb.green, cell.fg.rgb.blue}, {cell.bg.rgb.red, cell.bg.rgb.green, cell.bg.rgb.blue}};
  }
  VTermPos cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position;
  }
  bool cursorVisible() const { return cursorVisible_; }
  const std::vector<std::pair<int, int>>& damaged() const { return damaged_; }

 private:
  VTerm* vterm_;
  VTermScreen* screen_;
  bool cursorVisible_ = true;
  std::vector<std::pair<int, int>> damaged_;
};

// Row and column count from 1. The int casts make the bytes print as numbers instead of
// characters, and only the attribute, put last, is in hexadecimal.
std::string describe(const Frame& frame, int row, int column) {
  std::ostringstream text;
  text << "row " << row << " column " << column << " code " << int(frame.cell(row, column).character) << " attribute 0x"
       << std::hex << int(frame.cell(row, column).attribute);
  return text.str();
}

// The emulated screen against the display memory, straight from the memory: the glyph of each
// code, the palette's colours, a blinking cell hidden in its off phase; the 40-column screens'
// cells two terminal columns wide; the margins blank in the border colour.
void expectTextScreen(const Emulator& emulator, const Frame& frame, bool blinkVisible, int columns, int rows,
                      const std::string& where) {
  // The odd column or row left over goes to the right and the bottom: at 101 x 31 the left margin
  // is 10 and the right 11, with 3 rows above and 3 below.
  const int left = (columns - 80) / 2, top = (rows - 25) / 2;
  const int cellWidth = frame.width == 40 ? 2 : 1;
  // Three wrong cells end the comparison, as a shifted screen would otherwise report up to 2000 of
  // them.
  int faults = 0;
  for (int row = 1; row <= platform::kRows && faults < 3; ++row) {
    for (int column = 1; column <= frame.width && faults < 3; ++column) {
      const platform::TextCell& cell = frame.cell(row, column);
      // Bit 7 of the attribute is the blink bit. In the off phase the glyph goes but the
      // background stays, so the background is compared in both phases.
      const bool hidden = (cell.attribute & 0x80) && !blinkVisible;
      char32_t glyph = hidden || cell.character == 0 ? U' ' : cp437::toUnicode(cell.character);
      // The 40-column screens' letters, digits and signs in their full-width forms.
      if (cellWidth == 2 && glyph > U' ' && glyph <= U'~') glyph += U'\uFF01' - U'!';
      // For a 40-column screen this is the left one of the cell's two terminal columns: memory
      // column 40 is looked up at left + 78.
      const auto shown = emulator.cell(left + (column - 1) * cellWidth, top + row - 1);
      // Attribute 0x4F, for example, gives background 4 and foreground 15. The foreground of a
      // blank cannot be seen, so the writer is free to leave any colour there.
      const bool same = shown.glyph == glyph && shown.background == picture::paletteColour((cell.attribute >> 4) & 7) &&
                        (glyph == U' ' || shown.foreground == picture::paletteColour(cell.attribute & 15));
      if (!same) {
        ++faults;
        ADD_FAILURE() << where << ": " << describe(frame, row, column) << " shows U+" << std::hex << int(shown.glyph);
      }
    }
  }
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // The 80 x 25 picture itself was compared above. At exactly 80 x 25 every cell is skipped
      // here, as there is no margin.
      if (row >= top && row < top + 25 && column >= left && column < left + 80) continue;
      const auto shown = emulator.cell(column, row);
      ASSERT_TRUE(shown.glyph == U' ' && shown.background == picture::paletteColour(frame.border))
          << where << ": margin at terminal column " << column << " row " << row;
    }
  }
  if (frame.cursorVisible) {
    // A cursor column past the right edge is expected on the last column: 41 on a 40-column screen
    // counts as 40.
    const int column = std::min(frame.cursorColumn, frame.width);
    EXPECT_TRUE(emulator.cursorVisible()) << where;
    EXPECT_EQ(emulator.cursor().row, top + frame.cursorRow - 1) << where;
    EXPECT_EQ(emulator.cursor().col, left + (column - 1) * cellWidth) << where;
  } else {
    EXPECT_FALSE(emulator.cursorVisible()) << where;
  }
}

// The emulated screen against the grid the writer was given (the race in blocks).
void expectGrid(const Emulator& emulator, const term::Grid& grid, const std::string& where) {
  // Covers the whole terminal, margins included, but not the cursor. The first wrong cell ends the
  // comparison.
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      const auto shown = emulator.cell(column, row);
      const term::TerminalCell& wanted = grid.at(column, row);
      ASSERT_TRUE(shown.glyph == wanted.glyph && shown.background == wanted.background &&
                  (wanted.glyph == U' ' || shown.foreground == wanted.foreground))
          << where << ": terminal column " << column << " row " << row;
    }
  }
}

// Runs an example game headless and hands each screen the game presents to `check`.
class EveryScreen : public platform::ForwardingPlatform {
 public:
  EveryScreen(platform::Platform& inner, std::function<void(const Frame&)> check)
      : ForwardingPlatform(inner), check_(std::move(check)) {}
  void present(const Frame& frame) override {
    // The check runs before the frame goes on to the wrapped platform, inside the game's own call,
    // so it may use the frame by reference but must copy what it wants to keep.
    check_(frame);
    ForwardingPlatform::present(frame);
  }

 private:
  std::function<void(const Frame&)> check_;
};

std::string readFile(const std::filesystem::path& path) {
  // Binary, so that line ends reach the parser as they are in the file. A file that cannot be
  // opened yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void playExample(const std::string& name, const std::function<void(const Frame&)>& check) {
  const std::filesystem::path source = ZR_SOURCE_ROOT;
  auto parsed = platform::headless::parseScript(readFile(source / "examples" / (name + ".zr")));
  // Guards the dereference of the script below. A failed ASSERT leaves only this function, so the
  // caller goes on and meets its own count of screens.
  ASSERT_TRUE(parsed.script) << name;
  std::ostringstream out, err;
  // The start time is 43,200,000,000 microseconds, beyond 32 bits, hence the LL.
  platform::headless::HeadlessPlatform headless(std::make_shared<const platform::headless::Script>(std::move(*parsed.script)),
                                               12LL * 3600 * 1'000'000, out, err);
  EveryScreen screens(headless, check);
  EXPECT_EQ(app::runGame(screens), 0) << name << ": " << err.str();
}

// File names without their .zr ending. Names starting with "game_q" or "game_all" are also
// required to show the race, so a new example with such a name must reach it.
const char* const kExamples[] = {"title_menu_instructions", "registration_and_bets", "game_quit_at_stake",
                                 "game_all_ruined", "game_zero_players"};

TEST(TerminalScreen, EveryScreenOfTheExamplesCellForCell) {
  for (const char* example : kExamples) {
    // The 80 x 25 terminal, and a larger one the screen is centred in.
    Emulator exact(80, 25), large(101, 31);
    // Each terminal has its own writer and grid. A writer that sends only what changed must
    // compare with what its own terminal shows, so the two cannot share one.
    term::CellWriter exactWriter(term::ColourDepth::Direct), largeWriter(term::ColourDepth::Direct);
    term::Grid exactGrid, largeGrid;
    exactGrid.resize(80, 25);
    largeGrid.resize(101, 31);
    term::RacePicture picture;
    int screens = 0, graphics = 0, turns = 0;
    playExample(example, [&](const Frame& frame) {
      ++screens;
      const std::string where = std::string(example) + " screen " + std::to_string(screens);
      // Blinking cells are shown, hidden and shown again, so that the turn is tried in both
      // directions. Race screens and screens without blinking cells leave after the first phase.
      for (int phase = 0; phase < 3; ++phase) {
        const bool blink = phase != 1;
        for (auto* run : {&exact, &large}) {
          term::Grid& grid = run == &exact ? exactGrid : largeGrid;
          term::CellWriter& writer = run == &exact ? exactWriter : largeWriter;
          // The steps follow the order margins, picture, draw: the writer sees the grid only once
          // it is complete.
          term::fillMargins(frame, grid);
          if (frame.mode == platform::ScreenMode::Graphics) {
            picture.drawBlocks(frame, grid);
          } else {
            term::composeText(frame, blink, grid);
          }
          std::string out;
          writer.draw(grid, term::cursorOf(frame, grid), out);
          run->write(out);
          if (frame.mode == platform::ScreenMode::Graphics) {
            // The race is not held in the text cells, so here the emulator is compared with the
            // grid. This tests the writer, not the drawing of the blocks.
            expectGrid(*run, grid, where);
            continue;
          }
          expectTextScreen(*run, frame, blink, grid.columns, grid.rows, where + (blink ? " blink on" : " blink off"));
        }
        if (frame.mode == platform::ScreenMode::Graphics) {
          ++graphics;
          break;  // nothing blinks there
        }
        if (!picture::hasBlinkingCells(frame)) break;
        if (phase == 0) continue;  // the new screen itself: anything may change
        ++turns;
        // A phase turn touches only blinking cells.
        for (const auto& [column, row] : exact.damaged()) {
          // The exact terminal has no margins, so its columns map straight to memory: on a
          // 40-column screen terminal columns 10 and 11 both belong to memory column 6.
          const platform::TextCell& cell = frame.cell(row + 1, frame.width == 40 ? column / 2 + 1 : column + 1);
          EXPECT_TRUE(cell.attribute & 0x80) << where << ": a phase turn wrote " << column << "," << row;
        }
      }
    });
    // All comparisons sit in the callback, so a game that ended early would pass without having
    // compared much. This count and the next one prevent that.
    EXPECT_GT(screens, 5) << example;
    if (std::string(example).starts_with("game_q") || std::string(example).starts_with("game_all")) {
      EXPECT_GT(graphics, 0) << example << " shows no race";
    }
    std::cout << example << ": " << screens << " screens, " << graphics << " of the race, " << turns << " blink turns\n";
  }
}

TEST(TerminalScreen, AfterAResizeTheScreenIsWrittenWholeAndCentred) {
  Frame frame;
  // Opposite corners of the screen, so that a wrong offset or a cut edge shows. At 120 x 40 the A
  // belongs at terminal column 20, row 7, and the Z at column 99, row 31, counted from 0.
  frame.cell(1, 1) = {'A', 0x1E};
  frame.cell(25, 80) = {'Z', 0x4F};
  frame.border = 1;
  term::CellWriter writer(term::ColourDepth::Direct);
  term::Grid grid;
  Emulator emulator(80, 25);
  // The first size changes nothing, then the terminal grows, shrinks and returns. At 81 x 26 both
  // offsets are 0, so the margin is one column at the right and one row at the bottom.
  for (const auto& [columns, rows] : {std::pair{80, 25}, {120, 40}, {81, 26}, {80, 25}}) {
    emulator.resize(columns, rows);  // what the terminal keeps of its content is its own affair
    // The same writer and grid serve all four sizes, so what was drawn at the last size must not
    // keep cells from being written at this one.
    grid.resize(columns, rows);
    term::fillMargins(frame, grid);
    term::composeText(frame, true, grid);
    std::string out;
    writer.draw(grid, term::cursorOf(frame, grid), out);
    emulator.write(out);
    expectTextScreen(emulator, frame, true, columns, rows, std::to_string(columns) + "x" + std::to_string(rows));
  }
}

TEST(TerminalScreen, ASmallTerminalShowsOnlyTheRequestForALargerOne) {
  Emulator emulator(60, 20);
  term::Grid grid;
  grid.resize(60, 20);
  term::composeTooSmall(grid);
  term::CellWriter writer(term::ColourDepth::Direct);
  std::string out;
  // The empty cursor argument stands for no cursor, which the last expectation of this test relies
  // on.
  writer.draw(grid, {}, out);
  emulator.write(out);
  std::string text;
  for (int row = 0; row < 20; ++row) {
    // Blank cells come out as spaces and each row ends in a line break, so a text found below
    // stands unbroken in one row.
    for (int column = 0; column < 60; ++column) cp437::appendUtf8(text, emulator.cell(column, row).glyph);
    text += '\n';
  }
  EXPECT_NE(text.find("80 × 25"), std::string::npos) << text;
  EXPECT_NE(text.find("60 × 20"), std::string::npos) << text;
  EXPECT_FALSE(emulator.cursorVisible());
}

// The standard look of the indexed colours 16-255: the 6 x 6 x 6 cube and the grey ramp.
picture::Rgb standardIndexed(int index) {
  // Takes 16 to 255 only; the caller rules out lower indices first. The grey ramp runs from 8 at
  // index 232 to 238 at index 255.
  if (index >= 232) {
    const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  constexpr uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  // The rest is a number in base 6 with the digits red, green, blue: index 196 leaves 180, the
  // digits 5, 0, 0, which is pure red (255, 0, 0).
  index -= 16;
  return {kLevels[index / 36], kLevels[index / 6 % 6], kLevels[index % 6]};
}

// The nearest of the 256 or 16 colours: each palette colour comes out as the terminal's colour
// closest to it (the 16 by the standard order, red-green-blue, against the PC's blue-green-red).
TEST(TerminalScreen, ColoursInTheIndexedDepths) {
  // The table swaps bits 0 and 2, blue and red, and keeps green and the brightness bit: 1 becomes
  // 4, and 11 (binary 1011) becomes 14 (1110).
  constexpr int kStandardOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (const auto depth : {term::ColourDepth::Indexed256, term::ColourDepth::Standard16}) {
    Frame frame;
    // One cell for each foreground. The background repeats its lower three bits, so colour 12
    // gives attribute 0x4C, and the blink bit stays clear.
    for (int colour = 0; colour < 16; ++colour) frame.cell(1, colour + 1) = {'#', static_cast<uint8_t>(colour | ((colour & 7) << 4))};
    term::CellWriter writer(depth);
    term::Grid grid;
    grid.resize(80, 25);
    term::fillMargins(frame, grid);
    term::composeText(frame, true, grid);
    std::string out;
    writer.draw(grid, {}, out);
    // The library is used directly because Emulator::cell turns colours into RGB, and the index
    // sent by the writer would be lost.
    VTerm* vterm = vterm_new(25, 80);
    vterm_set_utf8(vterm, 1);
    VTermScreen* screen = vterm_obtain_screen(vterm);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vterm, out.data(), out.size());
    for (int colour = 0; colour < 16; ++colour) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{0, colour}, &cell);
      if (depth == term::ColourDepth::Standard16) {
        // The kind of colour is checked first, as `indexed.idx` has a meaning only for an indexed
        // one.
        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg)) << colour;
        EXPECT_EQ(cell.fg.indexed.idx, kStandardOfPc[colour]) << "foreground " << colour;
        EXPECT_EQ(cell.bg.indexed.idx, kStandardOfPc[colour & 7]) << "background " << colour;
      } else {
        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg)) << colour;
        ASSERT_GE(cell.fg.indexed.idx, 16) << "the first 16 are the terminal's own";
        const picture::Rgb got = standardIndexed(cell.fg.indexed.idx);
        const picture::Rgb want = picture::paletteColour(colour);
        // The allowance is for the three channels together: 10 off in each still passes, 11 in
        // each does not.
        EXPECT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b), 30) << "foreground " << colour;
      }
    }
    vterm_free(vterm);
  }
}

}  // namespace

// The race course: the two horse poses pixel by pixel, the finished course against a picture
// composed from its parts (markers, finish lines and their gap at the letters, separators, the
// scale on row 23, ARRIVO, the repaired markers), drawRunners, and the countdown's waits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "fonts/cp437_fonts.h"
#include "tests/support/game_rig.h"

namespace {

using Picture = std::array<uint8_t, platform::kPixelWidth * platform::kPixelHeight>;

// The pixels each pose sets, by row below the starting point: ranges of x offsets from it.
using PoseRows = std::vector<std::vector<std::pair<int, int>>>;
const PoseRows& poseARows() {
  static const PoseRows rows = {{{0, 0}},
                                {{0, 3}},
                                {{-9, -8}, {-5, -2}, {0, 3}},
                                {{-9, -9}, {-7, -4}, {-2, 0}},
                                {{-7, -7}, {-2, -2}},
                                {{-8, -7}, {-2, -2}},
                                {{-8, -8}, {-2, -1}},
                                {{-8, -8}, {-1, -1}}};
  return rows;
}
const PoseRows& poseBRows() {
  static const PoseRows rows = {{{0, 0}},
                                {{-10, -8}, {-5, -2}, {0, 3}},
                                {{-7, -4}, {-2, 3}},
                                {{-8, -8}, {-2, -2}},
                                {{-8, -8}, {-2, -2}},
                                {{-9, -9}, {-1, -1}},
                                {{-9, -8}, {-3, -1}}};
  return rows;
}

void setPixel(Picture& picture, int x, int y, uint8_t colour) {
  if (x >= 0 && x < platform::kPixelWidth && y >= 0 && y < platform::kPixelHeight) {
    picture[static_cast<size_t>(y * platform::kPixelWidth + x)] = colour;
  }
}
void stampPose(Picture& picture, const PoseRows& rows, int x, int y, uint8_t colour) {
  for (size_t row = 0; row < rows.size(); ++row) {
    for (const auto& [from, to] : rows[row]) {
      for (int dx = from; dx <= to; ++dx) setPixel(picture, x + dx, y + static_cast<int>(row), colour);
    }
  }
}
void stampText(Picture& picture, int row, int column, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<uint8_t>(text[i]);
    const int left = (column - 1 + static_cast<int>(i)) * 8;
    const int top = (row - 1) * 8;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        setPixel(picture, left + x, top + y, (fonts::kGlyphs8x8[code][y] & (0x80 >> x)) ? 3 : 0);
      }
    }
  }
}
void upright(Picture& picture, int x, int top, int bottom, uint8_t colour) {
  for (int y = top; y <= bottom; ++y) setPixel(picture, x, y, colour);
}

// The finished course, composed from its parts: lines first, then the text that replaces the
// cells under it, the horses at the start, the countdown's blanks and the repaired markers.
Picture expectedCourse() {
  Picture picture{};
  for (int x = 29; x <= 285; x += 32) upright(picture, x, 1, 176, 1);
  upright(picture, 313, 1, 176, 3);
  upright(picture, 318, 1, 176, 3);
  for (int y : {24, 64, 104, 144}) {
    for (int x = 1; x <= 319; ++x) setPixel(picture, x, y, 1);
  }
  for (int n = 1; n <= 4; ++n) stampText(picture, 5 * n - 2, 1, std::to_string(n) + "\x18");
  stampText(picture, 23, 1, "5\x18" "100 200 300 400 500 600 700 800 900 ");
  const std::string arrivo = "ARRIVO";
  for (int i = 0; i < 6; ++i) stampText(picture, 9 + i, 40, arrivo.substr(static_cast<size_t>(i), 1));
  for (int k = 0; k < 5; ++k) stampPose(picture, poseARows(), 10, 40 * k, 2);
  stampText(picture, 1, 15, std::string(10, ' '));
  for (int x : {125, 157, 189}) upright(picture, x, 1, 12, 1);
  return picture;
}

// The first few pixels where two pictures differ, as "(x,y) got/wanted"; empty when they agree.
std::string differences(const Picture& got, const Picture& wanted) {
  std::string report;
  int shown = 0;
  for (int y = 0; y < platform::kPixelHeight; ++y) {
    for (int x = 0; x < platform::kPixelWidth; ++x) {
      const auto i = static_cast<size_t>(y * platform::kPixelWidth + x);
      if (got[i] != wanted[i] && shown++ < 8) {
        report += "(" + std::to_string(x) + "," + std::to_string(y) + ") " + std::to_string(got[i]) + "/" +
                  std::to_string(wanted[i]) + " ";
      }
    }
  }
  return shown > 8 ? report + "and " + std::to_string(shown - 8) + " more" : report;
}

std::string columnOf(const Picture& picture, int x) {
  std::string digits;
  for (int y = 0; y < platform::kPixelHeight; ++y) digits += static_cast<char>('0' + picture[static_cast<size_t>(y * 320 + x)]);
  return digits;
}
std::string rowOf(const Picture& picture, int y) {
  std::string digits;
  for (int x = 0; x < platform::kPixelWidth; ++x) digits += static_cast<char>('0' + picture[static_cast<size_t>(y * 320 + x)]);
  return digits;
}

struct RaceCourse : ::testing::Test, testing_support::GameRig {
  // When a presented picture first showed each text of row 1, columns 15-24.
  std::vector<std::pair<int64_t, std::string>> shown;

  void SetUp() override {
    platform.onPresent = [this](const platform::Frame& frame) {
      const std::string countdown = testing_support::rowText(frame, 1).substr(14, 10);
      if (shown.empty() || shown.back().second != countdown) shown.emplace_back(platform.now(), countdown);
    };
    game.startUp();  // the poses, and the runners at 10 with prevX 0 as in the first race
  }
  const Picture& picture() const { return host.frame().pixels; }
};

// Each of the game's poses, drawn from two starting points, sets exactly its tabled pixels in
// colour 2, and drawn again in colour 0 from the same point leaves the screen blank.
TEST_F(RaceCourse, PosesSetExactlyTheirTabledPixelsAndEraseCleanly) {
  const std::pair<const std::string*, const PoseRows*> poses[] = {{&game.state().poseA, &poseARows()},
                                                                  {&game.state().poseB, &poseBRows()}};
  for (const auto& [pose, rows] : poses) {
    for (const auto& [x, y] : {std::pair{20, 40}, std::pair{100, 50}}) {
      SCOPED_TRACE(*pose + " from " + std::to_string(x) + "," + std::to_string(y));
      graphics.enter(10, 0);
      graphics.pset(x, y, 1);
      graphics.draw("c2" + *pose);
      Picture expected{};
      stampPose(expected, *rows, x, y, 2);
      for (int row = y - 2; row <= y + 10; ++row) EXPECT_EQ(rowOf(picture(), row), rowOf(expected, row)) << "row y=" << row;
      EXPECT_EQ(differences(picture(), expected), "");

      graphics.pset(x, y, 0);
      graphics.draw("c0" + *pose);
      EXPECT_EQ(differences(picture(), Picture{}), "") << "left after erasing";
    }
  }
}

TEST_F(RaceCourse, FinishedCourseMatchesItsComposedPicture) {
  game.drawCourse();
  const Picture expected = expectedCourse();

  // The named places first, for a readable difference.
  EXPECT_EQ(text(23, 1, 38), "5\x18" "100 200 300 400 500 600 700 800 900 ");
  std::string letters;
  for (int row = 9; row <= 14; ++row) letters += text(row, 40, 1);
  EXPECT_EQ(letters, "ARRIVO");
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(text(5 * n - 2, 1, 2), std::to_string(n) + "\x18");
  EXPECT_EQ(text(1, 15, 10), std::string(10, ' '));
  for (int x : {29, 61, 93, 125, 157, 189, 221, 253, 285, 313, 318, 312, 319, 10}) {
    EXPECT_EQ(columnOf(picture(), x), columnOf(expected, x)) << "column x=" << x;
  }
  for (int y : {0, 1, 7, 12, 13, 24, 64, 104, 144, 176, 177}) {
    EXPECT_EQ(rowOf(picture(), y), rowOf(expected, y)) << "row y=" << y;
  }
  // The finish lines run unbroken outside the letters' band and keep only glyph pixels inside it.
  const std::string finish = columnOf(picture(), 313);
  EXPECT_EQ(finish.substr(1, 23), std::string(23, '3'));
  EXPECT_EQ(finish.substr(112, 32), std::string(32, '3'));
  EXPECT_EQ(finish[144], '1') << "the last separator is drawn across the finish lines";
  EXPECT_EQ(finish.substr(145, 32), std::string(32, '3'));
  EXPECT_EQ(finish.substr(177), std::string(23, '0'));
  // Markers: unbroken from y 1 to 175, the lowest pixel taken by the scale's cells.
  EXPECT_EQ(columnOf(picture(), 157).substr(1, 175), std::string(175, '1'));

  EXPECT_EQ(differences(picture(), expected), "") << "the whole picture";
  EXPECT_EQ(game.state().currentPose, game.state().poseA);
}

TEST_F(RaceCourse, EveryRaceDrawsTheSameCourse) {
  game.drawCourse();
  const Picture first = picture();
  // A race leaves the runners far along and the other pose in erasePose; the flow then resets
  // the runners to 10 as the payout does.
  game.state().soundOn = 0;
  game.runRace();
  for (game::Horse& horse : game.state().horses) horse = {10, 10};
  game.drawCourse();
  EXPECT_EQ(differences(picture(), first), "");
}

TEST_F(RaceCourse, CountdownShowsProntiForThreeSecondsAndViaForOne) {
  game.drawCourse();
  const int64_t end = platform.now();
  std::vector<std::pair<int64_t, std::string>> countdown;
  for (const auto& entry : shown) {
    if (entry.second != std::string(10, ' ')) countdown.push_back(entry);
  }
  ASSERT_EQ(countdown.size(), 2u);
  EXPECT_EQ(countdown[0].second, "Pronti ...");
  EXPECT_EQ(countdown[1].second, "Via !!!!!!");
  EXPECT_EQ(text(1, 15, 10), std::string(10, ' ')) << "cleared when the course hands over";
  const double pronti = static_cast<double>(countdown[1].first - countdown[0].first) / 1e6;
  const double via = static_cast<double>(end - countdown[1].first) / 1e6;
  // Waits on a clock that ticks about 18.2 times a second: the time, give or take a tick.
  EXPECT_GE(pronti, 3.0 - 0.056);
  EXPECT_LT(pronti, 3.0 + 0.06);
  EXPECT_GE(via, 1.0 - 0.056);
  EXPECT_LT(via, 1.0 + 0.06);
}

// drawRunners erases every figure at prevX in erasePose, whatever lay under it, and draws every
// figure at x (rounded half to even) in currentPose, then waits 0.4 seconds.
TEST_F(RaceCourse, DrawRunnersErasesAtPrevXAndDrawsAtX) {
  game::GameState& state = game.state();
  const float prevXs[] = {10, 20.5f, 21.5f, 100.25f, 310};
  const float xs[] = {18, 31.5f, 30.5f, 111.75f, 320};
  graphics.enter(10, 0);
  for (int x = 0; x < 320; ++x) graphics.line(x, 0, x, 199, 1);  // everything faint
  state.currentPose = state.poseA;
  for (int k = 0; k < 5; ++k) state.horses[static_cast<size_t>(k)] = {prevXs[k], prevXs[k]};
  state.erasePose = "";
  game.drawRunners();  // the figures in poseA at prevX

  Picture expected;
  expected.fill(1);
  const int roundedPrev[] = {10, 20, 22, 100, 310};
  const int rounded[] = {18, 32, 30, 112, 320};
  for (int k = 0; k < 5; ++k) stampPose(expected, poseARows(), roundedPrev[k], 40 * k, 2);
  ASSERT_EQ(differences(picture(), expected), "") << "the figures before the frame";

  for (int k = 0; k < 5; ++k) state.horses[static_cast<size_t>(k)] = {xs[k], prevXs[k]};
  state.erasePose = state.poseA;
  state.currentPose = state.poseB;
  const int64_t start = platform.now();
  game.drawRunners();
  const double seconds = static_cast<double>(platform.now() - start) / 1e6;

  for (int k = 0; k < 5; ++k) stampPose(expected, poseARows(), roundedPrev[k], 40 * k, 0);
  for (int k = 0; k < 5; ++k) stampPose(expected, poseBRows(), rounded[k], 40 * k, 2);
  for (int k = 0; k < 5; ++k) {
    for (int dy = 0; dy < 8; ++dy) {
      EXPECT_EQ(rowOf(picture(), 40 * k + dy), rowOf(expected, 40 * k + dy)) << "lane " << k << " row " << dy;
    }
  }
  EXPECT_EQ(differences(picture(), expected), "");
  EXPECT_GE(seconds, 0.4 - 0.056);
  EXPECT_LT(seconds, 0.4 + 0.12);
}

}  // namespace

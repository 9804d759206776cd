// The graphics screen: entering it, clipped lines, points with halves to even and turtle strings
// read on every draw and prepared once (the horse poses are drawn in race_course_test).
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/graphics.h"
#include "console/host.h"
#include "platform/shared/picture/picture.h"
#include "tests/support/test_platform.h"

namespace {

using Pixel = std::pair<int, int>;
using console::GraphicsPoint;

// A rectangle of pixels, both corners included; an empty one when left > right.
struct Box {
  int left = 1, top = 0, right = 0, bottom = 0;
};

std::set<Pixel> boxPixels(const Box& box) {
  std::set<Pixel> pixels;
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) pixels.insert({x, y});
  }
  return pixels;
}

struct GraphicsTest : ::testing::Test {
  testing_support::TestPlatform platform;
  console::Host host{platform};
  console::Console console{host};
  console::Graphics graphics{console};

  void SetUp() override { graphics.enter(10, 0); }
  platform::Frame& frame() { return host.frame(); }
  // Every pixel not colour 0.
  std::set<Pixel> drawn() {
    std::set<Pixel> pixels;
    for (int y = 0; y < platform::kPixelHeight; ++y) {
      for (int x = 0; x < platform::kPixelWidth; ++x) {
        if (frame().pixel(x, y) != 0) pixels.insert({x, y});
      }
    }
    return pixels;
  }
  // Whether every drawn pixel has `colour`.
  bool allColour(const std::set<Pixel>& pixels, int colour) {
    for (auto [x, y] : pixels) {
      if (frame().pixel(x, y) != colour) return false;
    }
    return true;
  }
};

TEST_F(GraphicsTest, EnterClearsTheScreenAndSetsTheColours) {
  frame().pixels.fill(2);
  frame().cell(5, 5) = {'X', 0x1E};
  host.markDirty();  // as every writer of the display memory does
  console.locate(7, 9);
  graphics.screen().drawColour = 1;

  struct Case {
    int background;
    bool bright;
  };
  for (const Case& c : {Case{10, true}, Case{7, false}, Case{8, true}, Case{0, false}, Case{15, true}}) {
    SCOPED_TRACE(c.background);
    graphics.enter(c.background, 0);
    EXPECT_EQ(frame().mode, platform::ScreenMode::Graphics);
    EXPECT_EQ(frame().width, 40);
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(frame().cell(5, 5).character, ' ');
    EXPECT_EQ(console.cursorRow(), 1);
    EXPECT_EQ(console.cursorColumn(), 1);
    EXPECT_EQ(graphics.screen().drawColour, 3);
    EXPECT_EQ(frame().graphicsBackground, c.background);
    EXPECT_EQ(frame().graphicsPalette, 0);
    EXPECT_EQ(frame().graphicsBright, c.bright);
  }
}

// A clear fills the pixels only when something can have drawn since the last fill: whatever drew,
// on either screen, the next clear leaves every pixel 0, also after a clear that had nothing to do.
TEST_F(GraphicsTest, EveryWayOfDrawingIsWipedByTheNextClear) {
  struct Way {
    const char* what;
    std::function<void()> act;
  };
  const Way drawings[] = {
      {"pset", [&] { graphics.pset(5, 5, 2); }},
      {"line", [&] { graphics.line(0, 199, 319, 199, 1); }},
      {"turtle string", [&] { graphics.draw("c3r4d4"); }},
      {"prepared figure", [&] { graphics.draw(console::TurtleFigure("c3r4d4")); }},
      {"character", [&] { console.write("A"); }},
      {"scrolled text", [&] { console.locate(24, 1), console.write("A"), console.writeLine(""); }},
      {"pset on the text screen", [&] { console.textMode(0, 1), graphics.pset(7, 7, 1); }},
      {"display memory and markDirty", [&] { frame().pixel(100, 100) = 3, host.markDirty(); }},
  };
  const Way clears[] = {
      {"enter", [&] { graphics.enter(10, 0); }},
      {"clear", [&] { graphics.enter(10, 0), console.clear(), console.clear(); }},
      {"text screen, enter", [&] { console.textMode(0, 0), graphics.enter(10, 0); }},
      {"setWidth, enter", [&] { console.setWidth(80), graphics.enter(10, 0); }},
  };
  for (const Way& drawing : drawings) {
    for (const Way& clear : clears) {
      SCOPED_TRACE(testing::Message() << drawing.what << ", then " << clear.what);
      graphics.enter(10, 0);
      clear.act();
      graphics.screen().currentPoint = {20, 20};
      drawing.act();
      ASSERT_FALSE(drawn().empty());
      clear.act();
      EXPECT_TRUE(drawn().empty());
    }
  }
}

TEST_F(GraphicsTest, TheGamesColoursShowAsBackgroundLightGreenLightRedAndYellow) {
  for (int colour = 0; colour <= 3; ++colour) frame().pixel(colour, 0) = static_cast<uint8_t>(colour);
  picture::Image image;
  picture::compose(frame(), true, false, image);
  // Colour 1 shows exactly as the background, so what the game draws in it does not stand out.
  const int expected[4] = {10, 10, 12, 14};
  for (int colour = 0; colour <= 3; ++colour) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(image.at(2 * colour, 0), picture::paletteColour(expected[colour]));
  }
}

TEST_F(GraphicsTest, LinesAreClippedAndLeaveTheDrawingPointAtTheirUnclippedEnd) {
  struct Case {
    const char* what;
    double x1, y1, x2, y2;
    int colour;
    Box pixels;
    int shownColour;
    GraphicsPoint end;
  };
  const Case cases[] = {
      {"distance marker: 176 pixels", 29, 1, 29, 176, 1, {29, 1, 29, 176}, 1, {29, 176}},
      {"separator stops at x 319", 1, 144, 320, 144, 1, {1, 144, 319, 144}, 1, {320, 144}},
      {"colour -1 is the default 3", 318, 1, 318, 176, -1, {318, 1, 318, 176}, 3, {318, 176}},
      {"colour above 3 counts as 3", 0, 0, 4, 0, 9, {0, 0, 4, 0}, 3, {4, 0}},
      {"drawn backwards", 5, 10, 5, 3, 2, {5, 3, 5, 10}, 2, {5, 3}},
      {"one point", 7, 7, 7, 7, 2, {7, 7, 7, 7}, 2, {7, 7}},
      {"wholly off the screen", -5, -5, -5, -100, 2, {}, 2, {-5, -100}},
      {"across the whole 16-bit range", 160, -40000, 160, 40000, 2, {160, 0, 160, 199}, 2, {160, 32767}},
      {"halves to even", 10.5, 2.5, 11.5, 2.5, 2, {10, 2, 12, 2}, 2, {12, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    graphics.enter(10, 0);
    graphics.line(c.x1, c.y1, c.x2, c.y2, c.colour);
    const std::set<Pixel> pixels = drawn();
    EXPECT_EQ(pixels, boxPixels(c.pixels));
    EXPECT_TRUE(allColour(pixels, c.shownColour));
    EXPECT_EQ(graphics.screen().drawColour, c.shownColour);
    EXPECT_EQ(graphics.screen().currentPoint, c.end);
  }
}

TEST_F(GraphicsTest, SlantedLinesJoinTheirEndsAndStayOnTheScreen) {
  graphics.line(-50, -20, 400, 250, 2);
  const std::set<Pixel> pixels = drawn();
  EXPECT_FALSE(pixels.empty());
  EXPECT_TRUE(allColour(pixels, 2));
  graphics.enter(10, 0);
  graphics.line(0, 0, 9, 3, 1);
  // One pixel for each column from end to end, both ends included.
  const std::set<Pixel> shortLine = drawn();
  EXPECT_EQ(shortLine.size(), 10u);
  EXPECT_TRUE(shortLine.count({0, 0}) && shortLine.count({9, 3}));
}

TEST_F(GraphicsTest, PointsRoundHalvesToEvenAndMoveTheDrawingPointEvenOffTheScreen) {
  struct Case {
    double x, y;
    Box pixels;
    GraphicsPoint point;
  };
  const Case cases[] = {
      {0, 200, {}, {0, 200}},
      {10.5, 40, {10, 40, 10, 40}, {10, 40}},
      {11.5, 40, {12, 40, 12, 40}, {12, 40}},
      {12.5, 40, {12, 40, 12, 40}, {12, 40}},
      {-0.5, 3, {0, 3, 0, 3}, {0, 3}},
      {320, 0, {}, {320, 0}},
      {1e9, -1e9, {}, {32767, -32768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    graphics.enter(10, 0);
    graphics.pset(c.x, c.y, 2);
    EXPECT_EQ(drawn(), boxPixels(c.pixels));
    EXPECT_EQ(graphics.screen().currentPoint, c.point);
  }

  // From below the screen, moves down and sideways draw nothing.
  graphics.pset(0, 200, 1);
  graphics.draw("c2d3r5l5d1");
  EXPECT_TRUE(drawn().empty());
  EXPECT_EQ(graphics.screen().currentPoint, (GraphicsPoint{0, 204}));
}

TEST_F(GraphicsTest, TurtleStrings) {
  struct Case {
    GraphicsPoint start;
    const char* commands;
    Box pixels;
    int colour;  // of the drawn pixels and drawColour after
    GraphicsPoint end;
  };
  const Case cases[] = {
      {{10, 0}, "c2d3", {10, 0, 10, 3}, 2, {10, 3}},
      {{10, 0}, " C2 D3 ", {10, 0, 10, 3}, 2, {10, 3}},
      {{10, 0}, "bd", {}, 3, {10, 1}},
      {{10, 0}, "d", {10, 0, 10, 1}, 3, {10, 1}},
      {{10, 0}, "bdd", {10, 1, 10, 2}, 3, {10, 2}},  // "b" holds for one move only
      {{10, 0}, "b", {}, 3, {10, 0}},
      {{10, 0}, "c5", {}, 3, {10, 0}},
      {{10, 5}, "c1l3r1", {7, 5, 10, 5}, 1, {8, 5}},
      {{10, 5}, "c1l3r1bd0u0", {7, 5, 10, 5}, 1, {8, 5}},
      {{318, 5}, "c2r5", {318, 5, 319, 5}, 2, {323, 5}},
      {{10, 0}, "cd2", {10, 0, 10, 2}, 3, {10, 2}},     // "c" without its number is skipped
      {{10, 0}, "x9d2", {10, 0, 10, 2}, 3, {10, 2}},    // so is what is no command
      {{10, 0}, "d99999999999", {10, 0, 10, 199}, 3, {10, 32767}},
      {{10, 0}, "u70000", {10, 0, 10, 0}, 3, {10, -32768}},
  };
  for (const Case& c : cases) {
    // The string as it comes, and read once beforehand.
    for (const bool prepared : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.commands << (prepared ? " prepared" : ""));
      graphics.enter(10, 0);
      graphics.screen().currentPoint = c.start;
      if (prepared) {
        graphics.draw(console::TurtleFigure(c.commands));
      } else {
        graphics.draw(c.commands);
      }
      const std::set<Pixel> pixels = drawn();
      EXPECT_EQ(pixels, boxPixels(c.pixels));
      EXPECT_TRUE(allColour(pixels, c.colour));
      EXPECT_EQ(graphics.screen().drawColour, c.colour);
      EXPECT_EQ(graphics.screen().currentPoint, c.end);
    }
  }
}

// A prepared figure sets its pixels around the drawing point without going through its moves when
// none of them can be clamped: random strings from starts on, across and off the screen and near
// the ends of the 16-bit range leave the display memory, the drawing point and the colour exactly as
// the string drawn step by step does, also when drawn again from where the last one ended.
TEST_F(GraphicsTest, PreparedFiguresDrawLikeTheirStrings) {
  console::Host otherHost{platform};
  console::Console otherConsole{otherHost};
  console::Graphics stepByStep{otherConsole};
  std::mt19937 random(20260101);
  const std::string letters = "udlrbcUDLRBC0123456789 x";
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const std::pair<int, int> starts[] = {{-30, 350}, {-30, 230}, {32700, 32767}, {-32768, -32700}};
  for (int round = 0; round < 3000; ++round) {
    std::string commands;
    for (int n = pick(0, 30); n > 0; --n) commands += letters[static_cast<size_t>(pick(0, letters.size() - 1))];
    if (round % 50 == 0) commands += "d40000";  // too many pixels to prepare
    const auto [xLow, xHigh] = starts[static_cast<size_t>(round % 3 == 2 ? pick(0, 3) : 0)];
    const auto [yLow, yHigh] = starts[static_cast<size_t>(round % 3 == 2 ? pick(0, 3) : 1)];
    const GraphicsPoint start{static_cast<int16_t>(pick(xLow, xHigh)), static_cast<int16_t>(pick(yLow, yHigh))};
    const int colour = pick(0, 3);
    SCOPED_TRACE(testing::Message() << commands << " from " << start.x << "," << start.y << " in " << colour);

    const console::TurtleFigure figure(commands);
    for (console::Graphics* g : {&graphics, &stepByStep}) {
      g->enter(10, 0);
      g->screen().currentPoint = start;
      g->screen().drawColour = colour;
    }
    for (int time = 0; time < 2; ++time) {
      graphics.draw(figure);
      stepByStep.draw(commands);
      ASSERT_TRUE(frame().pixels == otherHost.frame().pixels);
      ASSERT_EQ(graphics.screen().currentPoint, stepByStep.screen().currentPoint);
      ASSERT_EQ(graphics.screen().drawColour, stepByStep.screen().drawColour);
    }
  }
}

}  // namespace

// The graphics screen: entering it, clipped lines, points with halves to even and turtle strings
// (the horse poses are drawn in race_course_test).
#include <gtest/gtest.h>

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
    SCOPED_TRACE(c.commands);
    graphics.enter(10, 0);
    graphics.screen().currentPoint = c.start;
    graphics.draw(c.commands);
    const std::set<Pixel> pixels = drawn();
    EXPECT_EQ(pixels, boxPixels(c.pixels));
    EXPECT_TRUE(allColour(pixels, c.colour));
    EXPECT_EQ(graphics.screen().drawColour, c.colour);
    EXPECT_EQ(graphics.screen().currentPoint, c.end);
  }
}

}  // namespace

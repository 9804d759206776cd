#pragma once
// The 320 x 200 four-colour graphics screen: lines, points and turtle strings. Its pixels,
// background, palette and brightness live in the display memory; the drawing point and colour here.
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/turtle_figure.h"

namespace console {

struct GraphicsPoint {
  int16_t x = 0;
  int16_t y = 0;
  bool operator==(const GraphicsPoint&) const = default;
};

struct GraphicsScreen {
  GraphicsPoint currentPoint{};
  int drawColour = 3;
};

class Graphics {
 public:
  static constexpr int kDefaultColour = 3;

  explicit Graphics(Console& console);

  void enter(int background, int palette);
  // Coordinates are rounded half to even; colour -1 is the default colour 3, above 3 counts as 3.
  void line(double x1, double y1, double x2, double y2, int colour);
  void pset(double x, double y, int colour);
  // Turtle commands u d l r with counts, b, c; blanks skipped, either case.
  void draw(const std::string& commands);
  // The same string read once beforehand: the same pixels, drawing point and colour.
  void draw(const TurtleFigure& figure);

  GraphicsScreen& screen() { return screen_; }
  const GraphicsScreen& screen() const { return screen_; }

  // A coordinate as the screen takes it: rounded half to even, held to 16 bits.
  static int16_t toCoordinate(double value);

 private:
  // The line between two points, both included, in `colour`; only its pixels on the screen are set.
  void drawSegment(int x1, int y1, int x2, int y2, int colour);
  void setPixel(int x, int y, int colour);
  void drawSteps(const std::vector<TurtleFigure::Step>& steps);
  // A prepared figure whose moves all stay inside the 16-bit range from the drawing point.
  void drawPixels(const TurtleFigure::Pixels& prepared);

  Console& console_;
  GraphicsScreen screen_{};
};

}  // namespace console

#pragma once
// The 320 x 200 four-colour graphics screen: lines, points and turtle strings. Its pixels,
// background, palette and brightness live in the display memory; the drawing point and colour here.
#include <cstdint>
#include <string>

#include "console/console.h"

namespace console {

struct GraphicsPoint {
  int16_t x = 0;
  int16_t y = 0;
};

struct GraphicsScreen {
  GraphicsPoint currentPoint{};
  int drawColour = 3;
};

class Graphics {
 public:
  explicit Graphics(Console& console);

  void enter(int background, int palette);
  // Coordinates are rounded half to even; colour -1 is the default colour 3, above 3 counts as 3.
  void line(double x1, double y1, double x2, double y2, int colour);
  void pset(double x, double y, int colour);
  // Turtle commands u d l r with counts, b, c; blanks skipped, either case.
  void draw(const std::string& commands);

  GraphicsScreen& screen() { return screen_; }
  const GraphicsScreen& screen() const { return screen_; }

 private:
  Console& console_;
  GraphicsScreen screen_{};
};

}  // namespace console

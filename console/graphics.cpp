// The graphics screen: entering it, lines and points. Turtle strings are in turtle.cpp.
#include "console/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace console {

namespace {

bool onScreen(int x, int y) { return x >= 0 && x < platform::kPixelWidth && y >= 0 && y < platform::kPixelHeight; }

int colourNumber(int colour) { return colour < 0 || colour > 3 ? Graphics::kDefaultColour : colour; }

}  // namespace

Graphics::Graphics(Console& console) : console_(console) {}

int16_t Graphics::toCoordinate(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  const double low = std::numeric_limits<int16_t>::min();
  const double high = std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(std::clamp(rounded, low, high));
}

void Graphics::enter(int background, int palette) {
  platform::Frame& frame = console_.host().frame();
  frame.mode = platform::ScreenMode::Graphics;
  frame.width = 40;
  frame.cells.fill({32, console_.attribute()});
  frame.cursorRow = 1;
  frame.cursorColumn = 1;
  screen_.drawColour = kDefaultColour;
  frame.graphicsPalette = static_cast<uint8_t>(palette & 1);
  frame.graphicsBackground = static_cast<uint8_t>(background & 15);
  frame.graphicsBright = frame.graphicsBackground >= 8;
  // A four-colour screen has one colour register for its background and its border: whatever the
  // text screen's border was, the graphics screen is framed in its background. The register keeps
  // the colour when the text screen comes back, until a setColor gives a border of its own.
  frame.border = frame.graphicsBackground;
  console_.host().clearPixels();  // also marks the rest of the display memory dirty
  if (console_.keyBarShown()) console_.drawKeyBar();
}

void Graphics::setPixel(int x, int y, int colour) {
  if (onScreen(x, y)) console_.host().frame().pixel(x, y) = static_cast<uint8_t>(colour);
}

void Graphics::drawSegment(int x1, int y1, int x2, int y2, int colour) {
  if (x1 == x2 || y1 == y2) {
    // Upright and level lines are clipped as ranges, so that long ones cost only what shows.
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), platform::kPixelWidth - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), platform::kPixelHeight - 1);
    if (left <= right) {
      platform::Frame& frame = console_.host().frame();
      const auto length = static_cast<size_t>(right - left + 1);
      for (int y = top; y <= bottom; ++y) std::fill_n(&frame.pixel(left, y), length, static_cast<uint8_t>(colour));
    }
  } else {
    // Slanted lines: Bresenham over the whole line, clipped pixel by pixel.
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int stepX = x1 < x2 ? 1 : -1;
    const int stepY = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    int x = x1;
    int y = y1;
    for (;;) {
      setPixel(x, y, colour);
      if (x == x2 && y == y2) break;
      const int twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x += stepX;
      }
      if (twice <= dx) {
        error += dx;
        y += stepY;
      }
    }
  }
  console_.host().markPixelsDirty();
}

void Graphics::line(double x1, double y1, double x2, double y2, int colour) {
  const int c = colourNumber(colour);
  screen_.drawColour = c;
  const GraphicsPoint from{toCoordinate(x1), toCoordinate(y1)};
  const GraphicsPoint to{toCoordinate(x2), toCoordinate(y2)};
  drawSegment(from.x, from.y, to.x, to.y, c);
  screen_.currentPoint = to;
}

void Graphics::pset(double x, double y, int colour) {
  const int c = colourNumber(colour);
  screen_.drawColour = c;
  screen_.currentPoint = {toCoordinate(x), toCoordinate(y)};
  setPixel(screen_.currentPoint.x, screen_.currentPoint.y, c);
  console_.host().markPixelsDirty();
}

}  // namespace console

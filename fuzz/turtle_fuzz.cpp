// Lines, points and turtle strings from any start: the drawing stays inside the 320 x 200 picture
// (every other part of the display memory is left as it was), pixels hold colours 0-3 only, and a
// line leaves the drawing point at its rounded, 16-bit end.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/graphics.h"
#include "console/host.h"
#include "tests/support/test_platform.h"

namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "turtle fuzz: %s\n", what);
  std::abort();
}

int16_t int16At(const uint8_t* data) {
  int16_t value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// Scales that reach fractions, halves and coordinates far beyond 16 bits.
constexpr double kScales[] = {1.0, 0.5, 1.5, 0.25, 3.0, 1000.0, -1.0, 1e12};

int16_t expectedCoordinate(double value) {
  return static_cast<int16_t>(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
}

bool sameCells(const platform::Frame& a, const platform::Frame& b) {
  return std::equal(a.cells.begin(), a.cells.end(), b.cells.begin(), [](const auto& p, const auto& q) {
    return p.character == q.character && p.attribute == q.attribute;
  });
}

bool sameOutsideThePicture(const platform::Frame& a, const platform::Frame& b) {
  return a.mode == b.mode && a.width == b.width && sameCells(a, b) && a.graphicsBackground == b.graphicsBackground &&
         a.graphicsPalette == b.graphicsPalette && a.graphicsBright == b.graphicsBright && a.border == b.border &&
         a.cursorVisible == b.cursorVisible && a.cursorInsert == b.cursorInsert && a.cursorRow == b.cursorRow &&
         a.cursorColumn == b.cursorColumn;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  testing_support::TestPlatform platform;
  console::Host host(platform);
  console::Console console(host);
  console::Graphics graphics(console);
  graphics.enter(10, 0);
  const platform::Frame before = host.frame();

  const double scale = kScales[data[8] % std::size(kScales)];
  const double x1 = int16At(data) * scale, y1 = int16At(data + 2) * scale;
  const double x2 = int16At(data + 4) * scale, y2 = int16At(data + 6) * scale;
  const int colour = static_cast<int8_t>(data[9]);
  graphics.line(x1, y1, x2, y2, colour);
  const console::GraphicsPoint end = graphics.screen().currentPoint;
  if (end.x != expectedCoordinate(x2) || end.y != expectedCoordinate(y2)) fault("line end point");
  const int drawColour = graphics.screen().drawColour;
  if (drawColour != (colour >= 0 && colour <= 3 ? colour : 3)) fault("line colour");

  // The turtle string goes on from the line's end, wherever that lies.
  const std::string commands(reinterpret_cast<const char*>(data + 10), size - 10);
  graphics.draw(commands);

  const platform::Frame& after = host.frame();
  if (!sameOutsideThePicture(before, after)) fault("display memory outside the picture changed");
  for (uint8_t pixel : after.pixels) {
    if (pixel > 3) fault("pixel colour above 3");
  }
  if (graphics.screen().drawColour < 0 || graphics.screen().drawColour > 3) fault("draw colour");
  return 0;
}

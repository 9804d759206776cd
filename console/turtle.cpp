// Turtle strings: moves u d l r with optional counts, b (move only), c n (colour).
#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

#include "console/graphics.h"

namespace console {

namespace {

// No move can reach further than across the whole 16-bit range.
constexpr int kLongestCount = 65535;

std::optional<int> readCount(const std::string& text, size_t& pos) {
  if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) return std::nullopt;
  int value = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    value = std::min(value * 10 + (text[pos] - '0'), kLongestCount);
    ++pos;
  }
  return value;
}

int16_t clampCoordinate(int value) {
  return static_cast<int16_t>(
      std::clamp(value, int{std::numeric_limits<int16_t>::min()}, int{std::numeric_limits<int16_t>::max()}));
}

}  // namespace

void Graphics::draw(const std::string& commands) {
  bool moveOnly = false;  // a "b" waits for its move; no string inherits one
  size_t pos = 0;
  while (pos < commands.size()) {
    const char command = static_cast<char>(std::tolower(static_cast<unsigned char>(commands[pos++])));
    int dx = 0;
    int dy = 0;
    switch (command) {
      case 'u': dy = -1; break;
      case 'd': dy = 1; break;
      case 'l': dx = -1; break;
      case 'r': dx = 1; break;
      case 'b':
        moveOnly = true;
        continue;
      case 'c':
        // Without its number the command does nothing.
        if (const std::optional<int> colour = readCount(commands, pos)) screen_.drawColour = std::min(*colour, 3);
        continue;
      default:
        continue;  // blanks, and anything that is no command
    }
    const int count = readCount(commands, pos).value_or(1);
    const GraphicsPoint from = screen_.currentPoint;
    const GraphicsPoint to{clampCoordinate(from.x + dx * count), clampCoordinate(from.y + dy * count)};
    if (!moveOnly) drawSegment(from.x, from.y, to.x, to.y, screen_.drawColour);
    moveOnly = false;
    screen_.currentPoint = to;
  }
}

}  // namespace console

// Turtle strings: moves u d l r with optional counts, b (move only), c n (colour). A string is read
// into a TurtleFigure, which draw replays.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "console/graphics.h"
#include "console/turtle_figure.h"

namespace console {

namespace {

// No move can reach further than across the whole 16-bit range.
constexpr int kLongestCount = 65535;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The commands' letters in either case (the C locale's tolower, without a call per character).
char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::optional<int> readCount(const std::string& text, size_t& pos) {
  if (pos >= text.size() || !isDigit(text[pos])) return std::nullopt;
  int value = 0;
  while (pos < text.size() && isDigit(text[pos])) {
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

TurtleFigure::TurtleFigure(const std::string& commands) : steps_(read(commands)) { preparePixels(); }

std::vector<TurtleFigure::Step> TurtleFigure::read(const std::string& commands) {
  using Kind = Step::Kind;
  std::vector<Step> steps;
  bool moveOnly = false;  // a "b" waits for its move; no string inherits one
  size_t pos = 0;
  while (pos < commands.size()) {
    const char command = lowerCase(commands[pos++]);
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
        if (const std::optional<int> colour = readCount(commands, pos)) {
          steps.push_back({Kind::Colour, static_cast<uint8_t>(std::min(*colour, 3)), 0, 0});
        }
        continue;
      default:
        continue;  // blanks, and anything that is no command
    }
    const int count = readCount(commands, pos).value_or(1);
    steps.push_back({moveOnly ? Kind::Move : Kind::Line, 0, dx * count, dy * count});
    moveOnly = false;
  }
  return steps;
}

void TurtleFigure::preparePixels() {
  int64_t lit = 0;
  for (const Step& step : steps_) {
    if (step.kind == Step::Kind::Line) lit += std::abs(step.dx) + std::abs(step.dy) + 1;
    if (lit > kMostPixels) return;
  }
  // Far beyond the 16-bit range every figure is clamped: those are drawn step by step.
  constexpr int64_t kFarthest = std::numeric_limits<uint16_t>::max();
  Pixels prepared;
  std::map<std::pair<int32_t, int32_t>, int8_t> colourAt;  // (dy, dx): the colour last set
  int64_t x = 0;
  int64_t y = 0;
  int8_t colour = Spot::kStartColour;
  for (const Step& step : steps_) {
    if (step.kind == Step::Kind::Colour) {
      colour = static_cast<int8_t>(step.colour);
      prepared.endColour = colour;
      continue;
    }
    const int64_t toX = x + step.dx;
    const int64_t toY = y + step.dy;
    if (std::abs(toX) > kFarthest || std::abs(toY) > kFarthest) return;
    if (step.kind == Step::Kind::Line) {
      prepared.draws = true;
      // Moves go along a row or a column: one of the two offsets is 0.
      const int64_t stepX = toX > x ? 1 : toX < x ? -1 : 0;
      const int64_t stepY = toY > y ? 1 : toY < y ? -1 : 0;
      for (int64_t px = x, py = y;; px += stepX, py += stepY) {
        colourAt[{static_cast<int32_t>(py), static_cast<int32_t>(px)}] = colour;
        if (px == toX && py == toY) break;
      }
    }
    x = toX;
    y = toY;
    prepared.left = std::min(prepared.left, static_cast<int32_t>(x));
    prepared.right = std::max(prepared.right, static_cast<int32_t>(x));
    prepared.top = std::min(prepared.top, static_cast<int32_t>(y));
    prepared.bottom = std::max(prepared.bottom, static_cast<int32_t>(y));
  }
  prepared.endDx = static_cast<int32_t>(x);
  prepared.endDy = static_cast<int32_t>(y);
  for (const auto& [at, spotColour] : colourAt) {
    const auto [dy, dx] = at;
    prepared.spots.push_back({dx, dy, dy * platform::kPixelWidth + dx, spotColour});
  }
  pixels_ = std::move(prepared);
}

void Graphics::draw(const std::string& commands) { drawSteps(TurtleFigure::read(commands)); }

void Graphics::draw(const TurtleFigure& figure) {
  const GraphicsPoint start = screen_.currentPoint;
  constexpr int kLow = std::numeric_limits<int16_t>::min();
  constexpr int kHigh = std::numeric_limits<int16_t>::max();
  if (const auto& prepared = figure.pixels(); prepared && start.x + prepared->left >= kLow &&
                                              start.x + prepared->right <= kHigh && start.y + prepared->top >= kLow &&
                                              start.y + prepared->bottom <= kHigh) {
    // No move is clamped: the figure sets its pixels around the starting point.
    drawPixels(*prepared);
  } else {
    drawSteps(figure.steps());
  }
}

void Graphics::drawSteps(const std::vector<TurtleFigure::Step>& steps) {
  for (const TurtleFigure::Step& step : steps) {
    if (step.kind == TurtleFigure::Step::Kind::Colour) {
      screen_.drawColour = step.colour;
      continue;
    }
    const GraphicsPoint from = screen_.currentPoint;
    const GraphicsPoint to{clampCoordinate(from.x + step.dx), clampCoordinate(from.y + step.dy)};
    if (step.kind == TurtleFigure::Step::Kind::Line) drawSegment(from.x, from.y, to.x, to.y, screen_.drawColour);
    screen_.currentPoint = to;
  }
}

void Graphics::drawPixels(const TurtleFigure::Pixels& prepared) {
  const GraphicsPoint start = screen_.currentPoint;
  platform::Frame& frame = console_.host().frame();
  // Index 0 is the colour the figure starts with, 1 to 4 the colours 0 to 3.
  const uint8_t colours[] = {static_cast<uint8_t>(screen_.drawColour), 0, 1, 2, 3};
  if (start.x + prepared.left >= 0 && start.x + prepared.right < platform::kPixelWidth && start.y + prepared.top >= 0 &&
      start.y + prepared.bottom < platform::kPixelHeight) {
    uint8_t* origin = &frame.pixel(start.x, start.y);
    for (const TurtleFigure::Spot& spot : prepared.spots) origin[spot.offset] = colours[spot.colour + 1];
  } else {
    for (const TurtleFigure::Spot& spot : prepared.spots) setPixel(start.x + spot.dx, start.y + spot.dy, colours[spot.colour + 1]);
  }
  if (prepared.draws) console_.host().markPixelsDirty();
  if (prepared.endColour != TurtleFigure::Spot::kStartColour) screen_.drawColour = prepared.endColour;
  screen_.currentPoint = {static_cast<int16_t>(start.x + prepared.endDx), static_cast<int16_t>(start.y + prepared.endDy)};
}

}  // namespace console

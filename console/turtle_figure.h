#pragma once
// A turtle string read once into the moves and colour changes it makes, so that a figure drawn on
// every frame is not parsed again each time (Graphics::draw replays it). A small figure also keeps
// the pixels it sets, relative to its starting point, for drawing where no move can be clamped.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace console {

class TurtleFigure {
 public:
  struct Step {
    enum class Kind : uint8_t { Line, Move, Colour };
    Kind kind = Kind::Line;
    uint8_t colour = 0;  // Colour: the new drawing colour, 0 to 3
    int32_t dx = 0;      // Line and Move: the offset, count included
    int32_t dy = 0;
  };

  // Each pixel the figure sets, once, in the colour it is left in; kStartColour is the drawing
  // colour the figure starts with.
  struct Spot {
    static constexpr int8_t kStartColour = -1;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t offset = 0;  // dy rows and dx pixels on from the starting point in the display memory
    int8_t colour = kStartColour;
  };
  struct Pixels {
    std::vector<Spot> spots;
    // Every point the moves pass through lies in this box around the starting point.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t endDx = 0, endDy = 0;  // where the drawing point ends
    bool draws = false;            // at least one line is drawn
    int8_t endColour = Spot::kStartColour;  // the last colour command, if any
  };

  TurtleFigure() = default;
  // Reads `commands` as Graphics::draw(const std::string&) does: u d l r with counts, b, c.
  explicit TurtleFigure(const std::string& commands);

  // The steps alone, for a string drawn once.
  static std::vector<Step> read(const std::string& commands);

  const std::vector<Step>& steps() const { return steps_; }
  // Only for figures whose lines set at most kMostPixels pixels in all.
  const std::optional<Pixels>& pixels() const { return pixels_; }
  static constexpr int kMostPixels = 4096;

 private:
  void preparePixels();

  std::vector<Step> steps_;
  std::optional<Pixels> pixels_;
};

}  // namespace console

// The race course on the graphics screen, the countdown, and the horses erased and drawn.
#include <string>

#include "game/game.h"

namespace game {

const std::array<std::string, 6> FINISH_LETTERS = {"A", "R", "R", "I", "V", "O"};

namespace {
constexpr int kBackground = 10;
constexpr int kPalette = 0;
constexpr int kFaint = 1;           // shows like the background
constexpr int kDefaultColour = -1;  // the finish lines' yellow
constexpr const char* kArrow = "\x18";
constexpr int kLaneHeight = 40;
constexpr int kMarkerBottom = 176;
constexpr const char* kCountdownBlank = "          ";
}  // namespace

void Game::drawCourse() {
  graphics_.enter(kBackground, kPalette);
  console_.clear();
  state_.currentPose = state_.poseA;

  for (int n = 1; n <= 4; ++n) {
    console_.locate(5 * n - 2, 1);
    console_.writeLine(console::Console::numberText(static_cast<float>(n)).substr(1) + kArrow);
  }
  console_.locate(23, 1);
  console_.writeLine("5");

  for (int x = 29; x <= 288; x += 32) graphics_.line(x, 1, x, kMarkerBottom, kFaint);
  graphics_.line(318, 1, 318, kMarkerBottom, kDefaultColour);
  graphics_.line(313, 1, 313, kMarkerBottom, kDefaultColour);

  for (int i = 1; i <= 36; i += 4) {
    console_.locate(23, i + 1);
    console_.writeLine(console::Console::formatNumber(static_cast<float>(25 * i + 75)));
  }
  for (int y = 24; y <= 144; y += kLaneHeight) graphics_.line(1, y, 320, y, kFaint);
  for (int row = 9; row <= 14; ++row) {
    console_.locate(row, 40);
    console_.writeLine(FINISH_LETTERS[static_cast<size_t>(row - 9)]);
  }
  // The scale blanked column 2, so the fifth lane's arrow comes last.
  console_.locate(23, 2);
  console_.writeLine(kArrow);

  drawRunners();

  console_.locate(1, 15);
  console_.writeLine("Pronti ...");
  console_.waitSeconds(3);
  console_.locate(1, 15);
  console_.writeLine("Via !!!!!!");
  console_.waitSeconds(1);
  console_.locate(1, 15);
  console_.writeLine(kCountdownBlank);
  // The countdown's cells cut the tops of three markers.
  for (int x = 125; x <= 189; x += 32) graphics_.line(x, 1, x, 12, kFaint);
}

const console::TurtleFigure& Game::poseFigure(int colour, const std::string& pose) {
  for (size_t i = 0; i < poseFigures_.size(); ++i) {
    if (poseFigures_[i].colour == colour && poseFigures_[i].pose == pose) {
      lastPoseFigure_ = i;
      return poseFigures_[i].figure;
    }
  }
  // The figure handed out last stays: drawRunners holds two at once.
  if (nextPoseFigure_ == lastPoseFigure_) nextPoseFigure_ = (nextPoseFigure_ + 1) % poseFigures_.size();
  lastPoseFigure_ = nextPoseFigure_;
  nextPoseFigure_ = (nextPoseFigure_ + 1) % poseFigures_.size();
  PreparedPose& entry = poseFigures_[lastPoseFigure_];
  entry = {colour, pose, console::TurtleFigure("c" + std::to_string(colour) + pose)};
  return entry.figure;
}

void Game::drawRunners() {
  const console::TurtleFigure& erase = poseFigure(0, state_.erasePose);
  const console::TurtleFigure& draw = poseFigure(2, state_.currentPose);
  for (size_t k = 0; k < state_.horses.size(); ++k) {
    graphics_.pset(state_.horses[k].prevX, static_cast<double>(kLaneHeight * k), 0);
    graphics_.draw(erase);
  }
  // The starting pixel is set in colour 1; the figure's first move repaints it in colour 2.
  for (size_t k = 0; k < state_.horses.size(); ++k) {
    graphics_.pset(state_.horses[k].x, static_cast<double>(kLaneHeight * k), 1);
    graphics_.draw(draw);
  }
  console_.waitSeconds(0.4);
}

}  // namespace game

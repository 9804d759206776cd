// The race loop: finish test, moves, the other pose drawn, 0.4 seconds a frame, hoof tones;
// the fanfare at the end.
#include "game/game.h"
#include "game/race_rules.h"

namespace game {

namespace {
constexpr int kHoofHighHz = 500;
constexpr int kHoofLowHz = 200;
constexpr float kHoofTicks = 0.5f;
constexpr const char* kFanfare = "p10l8gp12ggl5gl10efgefgefl1g";
}  // namespace

void Game::runRace() {
  for (;;) {
    state_.erasePose = state_.currentPose;
    testFinish(state_);
    // The test saw the frame on the screen; the runners still make the move that follows it.
    moveRunners(state_, console_);
    if (state_.finishSeen == 1) {
      state_.finishSeen = 0;
      break;
    }
    state_.currentPose = state_.currentPose == state_.poseA ? state_.poseB : state_.poseA;
    drawRunners();
    if (state_.soundOn == -1) {
      sound_.tone(kHoofHighHz, kHoofTicks);
      sound_.tone(kHoofLowHz, kHoofTicks);
    }
  }
  if (state_.soundOn == -1) sound_.play(kFanfare);
}

}  // namespace game

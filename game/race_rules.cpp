// The finish test and the moves of the race.
#include <cmath>

#include "game/race_rules.h"

namespace game {

float runnerStep(float random, const Horse& horse) {
  // Everything in single precision, so that the races a seed gives stay the same. The product with 4.8 is
  // rounded to single before the floor: for the one random value 13981013 / 2^24 that lifts the
  // random part from 3 to 4, exactly as a double product with the single constant 4.8 would.
  const float randomPart = std::floor(random * 4.8f);
  const float step = randomPart + 4.0f + (horse.x - horse.prevX) / 2.0f;
  return step;
}

void testFinish(GameState& state) {
  state.winner = 6;
  for (int r = 0; r < 5; ++r) {
    const float x = state.horses[static_cast<size_t>(r)].x;
    if (x > kFinishX && (state.winner == 6 || x > state.horses[static_cast<size_t>(state.winner - 1)].x)) {
      state.winner = r + 1;
      state.finishSeen = 1;
    }
  }
}

void moveRunners(GameState& state, console::Console& console) {
  for (Horse& horse : state.horses) {
    const float step = runnerStep(console.rnd(), horse);
    horse.prevX = horse.x;
    horse.x = horse.x + step;
  }
}

}  // namespace game

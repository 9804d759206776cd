#pragma once
// The rules of the race, apart from its drawing and its pace: the finish test and the moves.
// runRace uses them pass by pass; they are separate so that many races can be simulated quickly.
#include "console/console.h"
#include "game/game_state.h"

namespace game {

inline constexpr float kFinishX = 315;  // a runner must stand beyond this to have finished

// The step of one runner for one random number: a random part of 0 to 4, plus 4, plus half the
// runner's last step as momentum.
float runnerStep(float random, const Horse& horse);

// Sets `winner` to the runner furthest beyond the finish (the lower number on a tie), or 6, and
// `finishSeen` to 1 when there is one.
void testFinish(GameState& state);

// Moves every runner by its step, drawing one random number per runner in runner order.
void moveRunners(GameState& state, console::Console& console);

}  // namespace game

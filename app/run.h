#pragma once
// Runs the game on a platform; used by main and by the tests.
#include <functional>

#include "game/game.h"
#include "platform/platform.h"

namespace app {

// Builds the console layer on `platform` and runs the game until it ends or the run is ended.
// `configure` is called with the game before it starts. Returns the program's exit status.
int runGame(platform::Platform& platform, const std::function<void(game::Game&)>& configure = {});

}  // namespace app

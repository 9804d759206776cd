#pragma once
// Runs the game on a platform; used by main and by the tests.
#include <functional>

#include "game/game.h"
#include "platform/platform.h"

namespace app {

// Builds the console layer on `platform`, runs the game until it ends or the run is ended.
// `configure` is called with the game before it starts; `atEnd` with the game and the exit status
// once it has ended (whichever way), while the game still exists, and gives the final status.
// Returns the program's exit status.
int runGame(platform::Platform& platform, const std::function<void(game::Game&)>& configure = {},
            const std::function<int(game::Game&, int)>& atEnd = {});

}  // namespace app

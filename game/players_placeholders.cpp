// Placeholder definitions so that the program links while these screens are written.
// Each is replaced by the real routine in its own file; this file goes away at the end.
#include "game/game.h"

namespace game {
const std::array<std::string, 5> HORSE_NAMES = {"Furia d' oro  ", "Turbine       ", "Catorcione    ",
                                                "Speedy Gonzale", "Turbo Diesel  "};
void Game::checkNumericEntry() {}
void Game::registerPlayers() {}
void Game::placeBets() {}
}  // namespace game

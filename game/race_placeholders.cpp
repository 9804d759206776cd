// Placeholder definitions so that the program links while these screens are written.
// Each is replaced by the real routine in its own file; this file goes away at the end.
#include "game/game.h"

namespace game {
const std::array<std::string, 6> FINISH_LETTERS = {"A", "R", "R", "I", "V", "O"};
void Game::drawCourse() {}
void Game::drawRunners() {}
void Game::runRace() { state_.winner = 1; }
}  // namespace game

// Placeholder definitions so that the program links while these screens are written.
// Each is replaced by the real routine in its own file; this file goes away at the end.
#include "game/game.h"

namespace game {
void Game::announceWinner() {}
FlowState Game::removeRuinedPlayers() { return FlowState::Bets; }
void Game::eliminatePlayer(int) {}
void Game::showGameOver() {}
void Game::showFinalTable() {}
void Game::drawAmountBox() {}
}  // namespace game

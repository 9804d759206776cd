// Placeholders for the title, menu and instructions while they are written.
#include "game/game.h"

namespace game {
void Game::showTitle() {}
FlowState Game::mainMenu() { return FlowState::Exit; }
void Game::drawMainMenu() {}
void Game::showInstructions() {}
}  // namespace game

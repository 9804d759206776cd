// The winner announced on the 40-column text screen, winning stakes paid six times over,
// the announcement left standing, and the runners put back on the starting line.
#include <cstdint>

#include "game/game.h"

namespace game {

namespace {
constexpr double kAnnouncementSeconds = 2.5;
constexpr int32_t kPayoutFactor = 6;
constexpr float kStartX = 10;
}  // namespace

void Game::announceWinner() {
  // The text screen keeps the graphics screen's 40 columns.
  console_.textMode(0, 0);
  console_.setColor(10, 12, 2);
  const std::string& name = HORSE_NAMES[static_cast<size_t>(state_.winner - 1)];
  console_.locate(13, 12);
  console_.write("Ha vinto ");
  console_.setColor(30, 3);
  console_.writeLine(name);

  const int count = static_cast<int>(state_.playerCount);
  for (int p = 1; p <= count; ++p) {
    Player& player = state_.players[static_cast<size_t>(p)];
    // Six times a 16-bit stake does not fit in 16 bits: the product is taken in 32.
    if (player.horse == static_cast<float>(state_.winner))
      player.cash = player.cash + static_cast<float>(kPayoutFactor * static_cast<int32_t>(player.stake));
  }

  console_.waitSeconds(kAnnouncementSeconds);
  for (Horse& horse : state_.horses) {
    horse.x = kStartX;
    horse.prevX = kStartX;
  }
}

}  // namespace game

// The bets before a race: standings, horse list, every player's horse, then every player's stake,
// the stakes taken off together, and the start prompt.
#include <cstdint>
#include <string>

#include "game/game.h"

namespace game {

namespace {
// The stake is a 16-bit number: a larger accepted answer is refused like a stake above the cash.
constexpr double kLargestStake = INT16_MAX;
}  // namespace

void Game::placeBets() {
  const int count = static_cast<int>(state_.playerCount);
  auto slot = [this](int p) -> Player& { return state_.players[static_cast<size_t>(p)]; };

  console_.setColor(14, 1);
  console_.clear();
  console_.locate(2, 1);
  for (int p = 1; p <= count; ++p) {
    console_.setColor(10, 4);
    console_.tab(p == 1 ? 1 : 22 * (p - 1));
    console_.write(slot(p).name);
    console_.write(" $");
    console_.write(console::Console::formatNumber(slot(p).cash));
  }
  console_.setColor(14, 4);
  console_.locate(7, 22);
  console_.writeLine("-------- LISTA CAVALLI --------");
  console_.setColor(10, 6);
  for (int k = 1; k <= 5; ++k) {
    console_.locate(k + 8, 28);
    console_.write(console::Console::formatNumber(static_cast<float>(k)));
    console_.write(".  ");
    console_.writeLine(HORSE_NAMES[static_cast<size_t>(k - 1)]);
  }
  console_.setColor(14, 13);
  console_.locate(17, 1);

  // Blanks the refused answer in the screen's background and brings the cursor back for the prompt.
  auto refuse = [this](int row, int answerColumn) {
    console_.beep();
    console_.setColor(std::nullopt, 1);
    console_.locate(row, answerColumn);
    console_.spaces(state_.entryLength);
    console_.locate(row, 1);
    console_.setColor(std::nullopt, 13);
  };

  for (int p = 1; p <= count; ++p) {
    Player& player = slot(p);
    const int nameLength = static_cast<int>(player.name.size());
    for (;;) {
      console_.tab(5);
      console_.write(player.name);
      console_.write(",su che cavallo punti (batti il numero)");
      player.horseText = console_.inputLine("");
      state_.answerText = player.horseText;
      checkNumericEntry();
      if (state_.entryRejected != 1) {
        player.horse = static_cast<float>(std::stod(player.horseText));
        if (player.horse >= 1 && player.horse <= 5) break;
      }
      state_.entryRejected = 0;
      refuse(16 + p, nameLength + 46);
    }
  }

  for (int p = 1; p <= count; ++p) {
    Player& player = slot(p);
    const int nameLength = static_cast<int>(player.name.size());
    player.horseName = HORSE_NAMES[static_cast<size_t>(player.horse) - 1];
    for (;;) {
      console_.tab(5);
      console_.write(player.name);
      console_.write(",quanto punti su ");
      console_.write(player.horseName);
      player.stakeText = console_.inputLine("");
      state_.answerText = player.stakeText;
      checkNumericEntry();
      if (state_.entryRejected == 1) {
        state_.entryRejected = 0;
      } else {
        const double value = std::stod(player.stakeText);
        if (value <= kLargestStake) {
          player.stake = static_cast<int16_t>(value);
          if (player.stake <= player.cash) break;
        }
      }
      refuse(16 + count + p, nameLength + 38);
    }
  }

  for (int p = 1; p <= count; ++p) slot(p).cash -= slot(p).stake;
  console_.locate(14, 5);
  console_.writeLine("I cavalli sono sulla linea di partenza.Premi un tasto per farli partire.");
  console_.waitKey();
}

}  // namespace game

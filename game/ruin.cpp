// Players left without money: each is told so, with sirens, and removed while the players behind
// move up; when nobody is left, the game-over screen.
#include <string>

#include "game/game.h"

namespace game {

namespace {
constexpr float kSirenTicks = 0.15f;
constexpr int kSirenSweepHz = 50;
constexpr int kLowToneHz = 37;
constexpr float kLowToneTicks = 24;
constexpr double kRuinSeconds = 5;
constexpr int kGameOverPauseSteps = 1900;
constexpr const char* kGameOverTune = "l8ggeagp16l4el8fdl2c";
}  // namespace

FlowState Game::removeRuinedPlayers() {
  for (;;) {
    bool removed = false;
    const int count = static_cast<int>(state_.playerCount);
    for (int p = 1; p <= count; ++p) {
      if (state_.players[static_cast<size_t>(p)].cash == 0) {
        eliminatePlayer(p);
        removed = true;
        break;  // the players behind have moved up: look again from the first
      }
    }
    if (!removed) break;
    if (state_.playerCount <= 0) return FlowState::GameOver;
  }
  console_.setWidth(80);
  return FlowState::Bets;
}

void Game::eliminatePlayer(int player) {
  console_.setColor(14, 12);
  console_.locate(15, 8);
  console_.write(state_.players[static_cast<size_t>(player)].name);
  console_.writeLine(",sei  al  verde   !!!!!!");
  console_.locate(16, 12);
  console_.writeLine("Mi dispiace per te,");
  console_.locate(17, 3);
  console_.writeLine("ma i cavalli non sono il tuo forte.");
  console_.locate(18, 8);
  console_.writeLine("Tornatene pure a casa.");

  if (state_.soundOn == -1) {
    for (int startHz : {400, 300, 200, 100})
      for (int frequencyHz = startHz; frequencyHz <= startHz + kSirenSweepHz; ++frequencyHz)
        sound_.tone(frequencyHz, kSirenTicks);
    // Returns as soon as it starts; it goes on sounding through the wait below.
    sound_.tone(kLowToneHz, kLowToneTicks);
  }

  // Only the name and the cash move up; the bets of the next race write the rest.
  const int count = static_cast<int>(state_.playerCount);
  for (int j = player; j <= count - 1; ++j) {
    Player& to = state_.players[static_cast<size_t>(j)];
    const Player& from = state_.players[static_cast<size_t>(j + 1)];
    to.name = from.name;
    to.cash = from.cash;
  }

  console_.waitSeconds(kRuinSeconds);
  state_.playerCount = state_.playerCount - 1;
}

void Game::showGameOver() {
  console_.host().countSteps(kGameOverPauseSteps);
  console_.setColor(8, 2);
  console_.clear();
  if (state_.soundOn == -1) sound_.play(kGameOverTune);

  const std::string rule(38, '\xCD');
  const std::string blank(38, ' ');
  const std::string frame[] = {
      "\xC9" + rule + "\xBB",
      "\xBA" + blank + "\xBA",
      "\xBA ECCEZIONALE ! SIETE TUTTI IN ROSSO !!\xBA",
      "\xBA" + blank + "\xBA",
      "\xC8" + rule + "\xBC",
  };
  int row = 5;
  for (const std::string& line : frame) {
    console_.locate(row++, 1);
    console_.writeLine(line);
  }
  console_.locate(13, 1);
  console_.writeLine(" Questa volta vi e' andata male , eh ?! ");
  console_.writeLine(" Non vi posso dire di darvi all'ippica, ");
  console_.write(" e allora:");
  console_.setColor(30, 12);
  console_.writeLine("DATEVI ALL'EPICA !!! ");

  // Keys pressed before the screen was complete do not end it.
  while (!console_.inkey().empty()) {
  }
  console_.waitKey();
  console_.setWidth(80);
  state_.skipFinalTable = 1;
}

}  // namespace game

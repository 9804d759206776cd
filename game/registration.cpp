// Registration: how many players, then each player's name on rows 12 to 15.
#include <string>

#include "game/game.h"

namespace game {

namespace {
// Asks for the number of players, then for one name each, repeating a question until its answer is
// accepted. The count and names go into state_, where the bets read them; cash is left as it
// stands. The name prompts depend on the cursor reaching row 12 first, because player p is asked
// on row p + 11.
constexpr int kLongNamePauseSteps = 5400;
constexpr size_t kMaxNameLength = 8;
constexpr int kMessageLength = 44;
}  // namespace

void Game::registerPlayers() {
  for (;;) {
    console_.setColor(10, 6);
    console_.clear();
    console_.locate(10, 14);
    state_.answerText = console_.inputLine("Quanti giocatori (1-4)");
    // A 0 makes checkNumericEntry throw, so the 1 stays set and endGame skips the table; otherwise
    // it is cleared just below.
    state_.skipFinalTable = 1;
    checkNumericEntry();
    state_.skipFinalTable = 0;
    if (state_.entryRejected == 1) {
      // checkNumericEntry sets this flag but does not clear it; left at 1, it would refuse the
      // next answer too.
      state_.entryRejected = 0;
      console_.beep();
      continue;
    }
    state_.playerCount = static_cast<float>(std::stod(state_.answerText));
    if (state_.playerCount < 1 || state_.playerCount > 4) {
      console_.beep();
      continue;
    }
    break;
  }
  for (int p = 1; p <= 4; ++p) state_.players[static_cast<size_t>(p)].name.clear();
  console_.writeLine("");

  const int count = static_cast<int>(state_.playerCount);
  for (int p = 1; p <= count; ++p) {
    Player& player = state_.players[static_cast<size_t>(p)];
    for (;;) {
      console_.locate(std::nullopt, 10);
      console_.write("COME TI CHIAMI GIOC. ");
      console_.write(console::Console::formatNumber(static_cast<float>(p)));
      player.name = console_.inputLine("");
      if (player.name.size() > kMaxNameLength) {
        console_.beep();
        console_.setColor(14, 4);
        console_.locate(21, 18);
        console_.writeLine("Per favore,batti nomi con meno di 8 lettere.");
        console_.host().countSteps(kLongNamePauseSteps);
        console_.setColor(10, 6);
        console_.locate(21, 18);
        console_.spaces(kMessageLength);
        // The typed name starts at column 36; blanking its full length leaves nothing behind a
        // shorter retry.
        console_.locate(p + 11, 36);
        console_.spaces(static_cast<int>(player.name.size()));
        console_.locate(p + 11, 1);
        continue;
      }
      if (player.name.empty()) {
        console_.beep();
        console_.locate(p + 11, 1);
        continue;
      }
      break;
    }
  }
}

}  // namespace game

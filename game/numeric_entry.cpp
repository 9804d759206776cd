// The check of every typed number: 1 to 8 decimal digits, and an acceptable 0 leaves the game.
#include <cstdint>

#include "game/game.h"

namespace game {

void Game::checkNumericEntry() {
  const std::string& answer = state_.answerText;
  state_.entryLength = static_cast<int>(answer.size());
  if (state_.entryLength < 1 || state_.entryLength > 8) {
    state_.entryRejected = 1;
    return;
  }
  bool allZero = true;
  for (char c : answer) {
    const auto code = static_cast<uint8_t>(c);
    if (code < '0' || code > '9') state_.entryRejected = 1;
    if (code != '0') allZero = false;
  }
  if (state_.entryRejected == 0 && allZero) leaveGame();
}

}  // namespace game

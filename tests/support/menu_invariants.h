#pragma once
// What holds at every entry of the main menu, however the run got there: the sound switch is on or
// off, no final table is left to skip, and every player's place is empty with the starting cash
// (the end of a game clears them all).
#include <string>

#include "game/game_state.h"

namespace testing_support {

// The first rule that `state` breaks, or "" when it keeps them all.
inline std::string brokenMenuInvariant(const game::GameState& state) {
  if (state.soundOn != -1 && state.soundOn != 0) return "soundOn is " + std::to_string(state.soundOn);
  if (state.skipFinalTable != 0) return "skipFinalTable is " + std::to_string(state.skipFinalTable);
  for (int p = 1; p <= 4; ++p) {
    const auto& player = state.players[static_cast<size_t>(p)];
    if (!player.name.empty()) return "player " + std::to_string(p) + " is still named " + player.name;
    if (player.cash != 500) return "player " + std::to_string(p) + " has cash " + std::to_string(player.cash);
  }
  return "";
}

}  // namespace testing_support

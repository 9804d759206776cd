// The game state as name=value lines, for the headless `state` command.
#include <cstdio>
#include <string>

#include "game/game.h"

namespace game {

namespace {
// Writes the game state as name=value lines in a fixed order, collected in one string by
// stateText. Numbers, flags included, pass through one formatter that keeps up to nine significant
// digits, so 150 gives "150" and 0.5 gives "0.5".
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}
}  // namespace

std::string Game::stateText() const {
  const GameState& s = state_;
  // Poses are compared by content. The empty check keeps an empty pose from matching a poseA or
  // poseB that is empty too; it gives an empty value.
  auto poseName = [&s](const std::string& pose) -> std::string {
    if (!pose.empty() && pose == s.poseA) return "A";
    if (!pose.empty() && pose == s.poseB) return "B";
    return "";
  };
  std::string out;
  auto line = [&out](const std::string& name, const std::string& value) { out += name + "=" + value + "\n"; };
  line("soundOn", number(s.soundOn));
  line("playerCount", number(s.playerCount));
  line("winner", number(s.winner));
  line("finishSeen", number(s.finishSeen));
  line("skipFinalTable", number(s.skipFinalTable));
  line("entryRejected", number(s.entryRejected));
  line("entryLength", number(s.entryLength));
  line("currentPose", poseName(s.currentPose));
  line("erasePose", poseName(s.erasePose));
  line("rng", number(console_.randomState()));
  // Players are indexed from 1, horses from 0. All four players are listed whatever playerCount
  // says.
  for (int p = 1; p <= 4; ++p) {
    const std::string prefix = "player." + std::to_string(p) + ".";
    line(prefix + "name", s.players[p].name);
    line(prefix + "cash", number(s.players[p].cash));
    line(prefix + "horse", number(s.players[p].horse));
    line(prefix + "stake", number(s.players[p].stake));
  }
  for (int k = 0; k < 5; ++k) {
    const std::string prefix = "horse." + std::to_string(k) + ".";
    line(prefix + "x", number(s.horses[k].x));
    line(prefix + "prevX", number(s.horses[k].prevX));
  }
  return out;
}

}  // namespace game

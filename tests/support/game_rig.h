#pragma once
// The whole console layer and a game on the in-memory test platform, with readers for the screen.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/game_stack.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_platform.h"

namespace testing_support {

struct GameRig {
  TestPlatform platform;
  app::GameStack stack{platform};
  console::Host& host = stack.host;
  console::Console& console = stack.console;
  console::Graphics& graphics = stack.graphics;
  game::Game& game = stack.game;

  // Players 1 to n with these names and cash.
  void seat(const std::vector<std::pair<std::string, float>>& players) {
    game::GameState& state = game.state();
    state.playerCount = static_cast<float>(players.size());
    for (size_t i = 0; i < players.size(); ++i) {
      state.players[i + 1].name = players[i].first;
      state.players[i + 1].cash = players[i].second;
    }
  }
  // Players 1 to n with these names and the first n amounts of cash.
  void seat(const std::vector<std::string>& names, const std::vector<float>& cash) {
    std::vector<std::pair<std::string, float>> players;
    for (size_t i = 0; i < names.size(); ++i) players.emplace_back(names[i], cash[i]);
    seat(players);
  }

  // The characters of a row as cp437 bytes, the screen's width from column 1.
  std::string row(int r) const { return rowText(host.frame(), r); }
  std::string text(int r, int column, int length) const { return row(r).substr(static_cast<size_t>(column - 1), static_cast<size_t>(length)); }
  uint8_t attribute(int r, int c) const { return host.frame().cell(r, c).attribute; }
  int foreground(int r, int c) const { return attribute(r, c) & 15; }
  int background(int r, int c) const { return (attribute(r, c) >> 4) & 7; }
  bool blinking(int r, int c) const { return (attribute(r, c) & 0x80) != 0; }
  int beeps() const { return platform.beeps(); }
};

}  // namespace testing_support

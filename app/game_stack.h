#pragma once
// The game's objects on a platform, built in the one order they need: the console layer on the
// platform, then the game on the console layer. Every front end, the icon maker, the benchmarks and
// the tests build them here.
#include "console/console.h"
#include "console/graphics.h"
#include "console/host.h"
#include "console/sound.h"
#include "game/game.h"
#include "platform/platform.h"

namespace app {

struct GameStack {
  explicit GameStack(platform::Platform& platform)
      : host(platform), console(host), graphics(console), sound(host), game(console, graphics, sound) {}
  GameStack(const GameStack&) = delete;
  GameStack& operator=(const GameStack&) = delete;

  console::Host host;
  console::Console console;
  console::Graphics graphics;
  console::Sound sound;
  game::Game game;
};

}  // namespace app

#pragma once
// The whole console layer and a game on the in-memory test platform, with readers for the screen.
#include <string>

#include "console/console.h"
#include "console/graphics.h"
#include "console/host.h"
#include "console/sound.h"
#include "game/game.h"
#include "tests/support/test_platform.h"

namespace testing_support {

struct GameRig {
  TestPlatform platform;
  console::Host host{platform};
  console::Console console{host};
  console::Graphics graphics{console};
  console::Sound sound{host};
  game::Game game{console, graphics, sound};

  // The characters of a row as cp437 bytes, `width` columns from column 1.
  std::string row(int r) const {
    std::string text;
    for (int c = 1; c <= host.frame().width; ++c) text += static_cast<char>(host.frame().cell(r, c).character);
    return text;
  }
  std::string text(int r, int column, int length) const { return row(r).substr(static_cast<size_t>(column - 1), static_cast<size_t>(length)); }
  int foreground(int r, int c) const { return host.frame().cell(r, c).attribute & 15; }
  int background(int r, int c) const { return (host.frame().cell(r, c).attribute >> 4) & 7; }
  bool blinking(int r, int c) const { return (host.frame().cell(r, c).attribute & 0x80) != 0; }
  int beeps() const {
    int count = 0;
    for (const auto& event : platform.sounds) count += event.kind == platform::SoundEvent::Kind::Bell;
    return count;
  }
};

}  // namespace testing_support

// Thousands of whole runs under random typing: every run ends by itself within its virtual-time
// budget, nothing crashes, and the game's invariants hold at every entry of the main menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "app/run.h"
#include "tests/support/menu_invariants.h"
#include "tests/support/monkey_platform.h"

namespace {

constexpr int64_t kMicrosPerHour = 3600LL * 1000000;

int runsFromEnvironment(int fallback) {
  const char* text = std::getenv("ZR_MONKEY_RUNS");
  return text ? std::atoi(text) : fallback;
}

TEST(MonkeySoak, EveryRunEndsAndKeepsTheInvariants) {
  const int runs = runsFromEnvironment(1500);
  std::mt19937 clocks(20261222);
  int64_t keys = 0, menus = 0, races = 0, virtualMicros = 0;
  int brokenInvariants = 0;
  std::string firstBroken;
  for (int run = 0; run < runs; ++run) {
    // Every eighth run starts a few seconds before midnight.
    const int64_t start = run % 8 == 0 ? 24 * kMicrosPerHour - std::uniform_int_distribution<int64_t>(1, 8000000)(clocks)
                                       : std::uniform_int_distribution<int64_t>(0, 24 * kMicrosPerHour - 1)(clocks);
    testing_support::MonkeyPlatform platform(static_cast<uint32_t>(run) * 2654435761u, start, 4 * kMicrosPerHour);
    app::runGame(platform, {.starting = [&](app::GameStack& stack) {
      stack.game.onMainMenu = [&](const game::GameState& state) {
        ++menus;
        const std::string broken = testing_support::brokenMenuInvariant(state);
        if (!broken.empty() && firstBroken.empty()) firstBroken = "run " + std::to_string(run) + ": " + broken;
        brokenInvariants += !broken.empty();
      };
    }});
    ASSERT_FALSE(platform.overran) << "run " << run << " was still going after its budget";
    keys += platform.keysSent;
    races += platform.races;
    virtualMicros += platform.elapsedMicros();
  }
  EXPECT_EQ(brokenInvariants, 0) << firstBroken;
  EXPECT_GT(menus, runs);  // every run reaches the menu at least once and most come back to it
  EXPECT_GT(races, runs / 10);  // and the typing gets through to races often enough to test them
  std::printf("monkey soak: %d runs, %lld keys, %lld menu entries, %lld races, %.1f virtual hours\n", runs,
              static_cast<long long>(keys), static_cast<long long>(menus), static_cast<long long>(races),
              static_cast<double>(virtualMicros) / static_cast<double>(kMicrosPerHour));
}

}  // namespace

// The race over many seeded races: each horse wins about one race in five, a race draws 24 to 28
// frames nearly always (about 26, 25 in the first race after start-up), and every step is 4 to 16
// pixels with a mean near 11.8.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/host.h"
#include "game/race_rules.h"
#include "tests/support/test_platform.h"

namespace {

struct RaceTally {
  int races = 0;
  std::array<int, 5> wins{};
  long frames = 0;
  int framesIn24To28 = 0;
  int maxFrames = 0;
  long steps = 0;
  double stepSum = 0;
  float minStep = 1e9f;
  float maxStep = 0;

  double winShare(int horse) const { return static_cast<double>(wins[static_cast<size_t>(horse)]) / races; }
  double meanFrames() const { return static_cast<double>(frames) / races; }
  double shareIn24To28() const { return static_cast<double>(framesIn24To28) / races; }
  double meanStep() const { return stepSum / static_cast<double>(steps); }
};

// One race by the rules of the race loop, counting the frames it draws: every pass but the last.
void simulateRace(game::GameState& state, console::Console& console, RaceTally& tally) {
  int frames = 0;
  for (;;) {
    game::testFinish(state);
    game::moveRunners(state, console);
    for (const game::Horse& horse : state.horses) {
      const float step = horse.x - horse.prevX;
      tally.minStep = std::min(tally.minStep, step);
      tally.maxStep = std::max(tally.maxStep, step);
      tally.stepSum += step;
      ++tally.steps;
    }
    if (state.finishSeen == 1) {
      state.finishSeen = 0;
      break;
    }
    ++frames;
  }
  ASSERT_GE(state.winner, 1);
  ASSERT_LE(state.winner, 5);
  ++tally.races;
  ++tally.wins[static_cast<size_t>(state.winner - 1)];
  tally.frames += frames;
  tally.framesIn24To28 += frames >= 24 && frames <= 28;
  tally.maxFrames = std::max(tally.maxFrames, frames);
}

struct Simulation : ::testing::Test {
  testing_support::TestPlatform platform;
  console::Host host{platform};
  console::Console console{host};
};

// A game's worth of races after start-up: prevX 0 in the first, then every runner reset to 10.
TEST_F(Simulation, LaterRacesShareWinsEvenlyAndLastAbout26Frames) {
  RaceTally tally;
  for (int seed = 1; seed <= 40; ++seed) {
    console.randomize(seed * 1000.0 + 0.25);
    game::GameState state;
    for (int race = 0; race < 500; ++race) {
      for (game::Horse& horse : state.horses) horse = {10, 10};
      simulateRace(state, console, tally);
    }
  }
  for (int horse = 0; horse < 5; ++horse) EXPECT_NEAR(tally.winShare(horse), 0.2, 0.01) << "horse " << horse + 1;
  EXPECT_NEAR(tally.meanFrames(), 26, 0.5);
  EXPECT_GT(tally.shareIn24To28(), 0.95);
  EXPECT_LE(tally.maxFrames, 40);
  EXPECT_GE(tally.minStep, 4);
  EXPECT_LE(tally.maxStep, 16);
  // The start from rest keeps a race's average below the settled 11.8 of a long gallop.
  EXPECT_GT(tally.meanStep(), 10.5);
  EXPECT_LT(tally.meanStep(), 11.8);
  RecordProperty("meanFrames", std::to_string(tally.meanFrames()));
  RecordProperty("shareIn24To28", std::to_string(tally.shareIn24To28()));
}

TEST_F(Simulation, FirstRaceAfterStartUpIsAboutOneFrameShorter) {
  RaceTally tally;
  for (int seed = 1; seed <= 4000; ++seed) {
    console.randomize(seed + 0.5);
    game::GameState state;
    for (game::Horse& horse : state.horses) horse = {10, 0};
    simulateRace(state, console, tally);
  }
  EXPECT_NEAR(tally.meanFrames(), 25, 0.5);
  EXPECT_GT(tally.shareIn24To28(), 0.9);
  EXPECT_GE(tally.minStep, 4);
  EXPECT_LE(tally.maxStep, 16);
  RecordProperty("meanFrames", std::to_string(tally.meanFrames()));
}

// One runner galloping far: its steps settle around 2 * (4 + 23/12), about 11.8 pixels.
TEST_F(Simulation, LongGallopSettlesAtAMeanStepOf11Point8) {
  console.randomize(7.0);
  game::GameState state;
  double sum = 0;
  constexpr int kMoves = 200000;
  game::Horse& horse = state.horses[0];
  horse = {10, 10};
  for (int move = 0; move < kMoves; ++move) {
    const float step = game::runnerStep(console.rnd(), horse);
    ASSERT_GE(step, 4);
    ASSERT_LE(step, 16);
    sum += step;
    // Positions stay small here so the step keeps its fractional momentum exactly.
    horse.prevX = 0;
    horse.x = step;
  }
  EXPECT_NEAR(sum / kMoves, 23.0 / 6 + 8, 0.05);
}

}  // namespace

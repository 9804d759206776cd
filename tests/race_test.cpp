// The race: the step rule with its single-precision product and momentum, the finish test and its
// tie rule, and the race loop itself (frames, poses, the undrawn last move, pace, hoof tones and
// fanfare only with sound on).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/race_rules.h"
#include "tests/support/game_rig.h"

namespace {

constexpr float kUnit = 1.0f / 16777216.0f;  // the random numbers are multiples of 2^-24

TEST(RunnerStep, RandomPartPlusFourPlusHalfTheLastStep) {
  struct Case {
    float random;
    float x, prevX;
    float step;
  };
  const Case cases[] = {
      {0, 10, 10, 4},                          // later races start from rest: 4 to 8
      {16777215 * kUnit, 10, 10, 8},
      {0, 10, 0, 9},                           // the first race after start-up: 9 to 13
      {16777215 * kUnit, 10, 0, 13},
      {3495253 * kUnit, 10, 10, 4},            // the last number with a random part of 0
      {3495254 * kUnit, 10, 10, 5},
      // The product is rounded to single precision before the floor, which lifts this one
      // number from 3 to 4; its neighbour below stays at 3.
      {13981012 * kUnit, 10, 10, 7},
      {13981013 * kUnit, 10, 10, 8},
      {0.5f, 100.5f, 90, 2 + 4 + 5.25f},       // fractional momentum is kept
      {16777215 * kUnit, 116, 100, 16},        // the largest step holds itself
      {0, 104, 100, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::runnerStep(c.random, {c.x, c.prevX}), c.step)
        << "random " << c.random / kUnit << " x " << c.x << " prevX " << c.prevX;
  }
}

TEST(FinishTest, FurthestBeyond315WinsAndTiesGoToTheLowerNumber) {
  struct Case {
    std::array<float, 5> x;
    int winner;
  };
  const Case cases[] = {
      {{10, 10, 10, 10, 10}, 6},
      {{315, 315, 315, 315, 315}, 6},       // exactly at 315 is not finished
      {{315.5f, 315, 10, 10, 10}, 1},
      {{10, 10, 10, 10, 316}, 5},
      {{316, 330, 330, 320, 10}, 2},        // a tie for the greatest x: the lower number
      {{400, 316, 399, 10, 10}, 1},         // a horse beyond 315 but behind does not win
      {{316, 320, 10, 10, 318}, 2},
      {{10, 316, 10, 316, 316}, 2},
  };
  for (const Case& c : cases) {
    game::GameState state;
    state.winner = 3;  // left from an earlier pass
    for (size_t r = 0; r < 5; ++r) state.horses[r] = {c.x[r], c.x[r] - 10};
    game::testFinish(state);
    EXPECT_EQ(state.winner, c.winner) << c.x[0] << " " << c.x[1] << " " << c.x[2] << " " << c.x[3] << " " << c.x[4];
    EXPECT_EQ(state.finishSeen, c.winner == 6 ? 0 : 1);
  }
}

TEST(MoveRunners, FirstStepsAre9To13AfterStartUpAnd4To8Later) {
  testing_support::TestPlatform platform;
  console::Host host{platform};
  console::Console console{host};
  console.randomize(3.0);
  for (const float startPrevX : {0.0f, 10.0f}) {
    std::set<float> seen;
    for (int race = 0; race < 400; ++race) {
      game::GameState state;
      for (game::Horse& horse : state.horses) horse = {10, startPrevX};
      game::moveRunners(state, console);
      for (const game::Horse& horse : state.horses) {
        EXPECT_EQ(horse.prevX, 10);
        seen.insert(horse.x - horse.prevX);
      }
    }
    const std::set<float> expected =
        startPrevX == 0 ? std::set<float>{9, 10, 11, 12, 13} : std::set<float>{4, 5, 6, 7, 8};
    EXPECT_EQ(seen, expected) << "prevX " << startPrevX;
  }
}

// A game after start-up with sound off, noting when each picture is presented: one a frame, since
// nothing else changes the screen.
struct RaceRig : testing_support::GameRig {
  std::vector<int64_t> presentedAt;

  RaceRig() {
    platform.onPresent = [this](const platform::Frame&) { presentedAt.push_back(platform.now()); };
    game.startUp();
    game.state().soundOn = 0;
  }
};

struct Race : ::testing::Test, RaceRig {

  // A second console seeded alike counts the random numbers the race drew.
  testing_support::TestPlatform referencePlatform;
  console::Host referenceHost{referencePlatform};
  console::Console reference{referenceHost};

  game::GameState& state() { return game.state(); }

  void seed(double value) {
    console.randomize(value);
    reference.randomize(value);
  }
  // Enters a blank graphics screen as the course would leave it for the race.
  void prepare() {
    graphics.enter(10, 0);
    state().currentPose = state().poseA;
    host.pump();
    presentedAt.clear();
    platform.sounds.clear();
  }
  // The five figures in `pose` at the given positions on a blank screen.
  decltype(platform::Frame::pixels) figures(const std::string& pose, const std::array<float, 5>& at) {
    testing_support::TestPlatform otherPlatform;
    console::Host otherHost{otherPlatform};
    console::Console otherConsole{otherHost};
    console::Graphics other{otherConsole};
    other.enter(10, 0);
    for (size_t k = 0; k < 5; ++k) {
      other.pset(at[k], 40.0 * static_cast<double>(k), 1);
      other.draw("c2" + pose);
    }
    return otherHost.frame().pixels;
  }
  std::array<float, 5> prevXs() {
    std::array<float, 5> at{};
    for (size_t k = 0; k < 5; ++k) at[k] = state().horses[k].prevX;
    return at;
  }
};

// Races staged to end after 0, 1 and 2 frames: the finish test sees the frame last drawn, the
// last pass still moves every runner, and the poses alternate starting with poseB.
TEST_F(Race, EndsOnePassAfterAHorseIsDrawnBeyond315) {
  struct Case {
    float x, prevX;  // runner 0 at the start; the others stand at 10
    int frames;
    bool endsInPoseB;
  };
  const Case cases[] = {
      {316, 306, 0, false},  // already beyond: nothing is drawn
      {310, 300, 1, true},   // the first step of at least 9 carries it beyond in frame 1
      {300, 290, 2, false},  // 309 to 313 in frame 1, beyond in frame 2
  };
  for (const Case& c : cases) {
    seed(11.0 + c.frames);
    prepare();
    const auto blank = host.frame().pixels;
    for (game::Horse& horse : state().horses) horse = {10, 10};
    state().horses[0] = {c.x, c.prevX};
    const int64_t start = platform.now();
    game.runRace();
    const double seconds = static_cast<double>(platform.now() - start) / 1e6;

    EXPECT_EQ(state().winner, 1);
    EXPECT_EQ(state().finishSeen, 0);
    EXPECT_EQ(static_cast<int>(presentedAt.size()), c.frames);
    const std::string& last = c.endsInPoseB ? state().poseB : state().poseA;
    EXPECT_EQ(state().currentPose, last);
    EXPECT_EQ(state().erasePose, last);
    for (int draw = 0; draw < 5 * (c.frames + 1); ++draw) reference.rnd();
    EXPECT_EQ(console.randomState(), reference.randomState()) << "one number per runner per pass";
    if (c.frames > 0) {
      EXPECT_GT(state().horses[0].prevX, game::kFinishX) << "drawn beyond the finish in the last frame";
      // The last frame stays: every figure as drawn at prevX, the earlier pose wholly erased.
      EXPECT_TRUE(host.frame().pixels == figures(last, prevXs())) << c.frames << " frames";
    } else {
      EXPECT_TRUE(host.frame().pixels == blank);
    }
    for (const game::Horse& horse : state().horses) {
      EXPECT_GE(horse.x - horse.prevX, 4);
      EXPECT_LE(horse.x - horse.prevX, 16);
    }
    EXPECT_GE(seconds, 0.344 * c.frames);
    EXPECT_LT(seconds, 0.456 * c.frames + 0.01);
    EXPECT_TRUE(platform.sounds.empty());
  }
}

// The race written out from its rules, apart from the game's code: before each pass the horse
// furthest beyond 315 has won (the lower number on a tie); every pass, the one that finds the
// winner too, moves each runner in turn by floor(r * 4.8) + 4 + half its last step in single
// precision, r the next random number; a frame is drawn after each pass that finds no winner.
struct ModelRace {
  std::array<float, 5> x{}, prevX{};
  int winner = 0;
  int frames = 0;
};

ModelRace modelRace(console::Console& random, float startPrevX) {
  ModelRace race;
  race.x.fill(10);
  race.prevX.fill(startPrevX);
  for (;; ++race.frames) {
    float furthest = 315;
    for (int r = 0; r < 5; ++r) {
      if (race.x[static_cast<size_t>(r)] > furthest) {
        furthest = race.x[static_cast<size_t>(r)];
        race.winner = r + 1;
      }
    }
    for (size_t r = 0; r < 5; ++r) {
      const float product = random.rnd() * 4.8f;
      const float step = std::floor(product) + 4.0f + (race.x[r] - race.prevX[r]) / 2.0f;
      race.prevX[r] = race.x[r];
      race.x[r] += step;
    }
    if (race.winner != 0) return race;
  }
}

// Whole races on a few seeds against the model: the same passes, the same positions and winner,
// one frame a pass but the last, 0.4 seconds a frame, and no sound at all.
TEST_F(Race, WholeRacesFollowTheRulesAtFramesOfFourTenths) {
  for (const double value : {1.0, 2.5, 42.0, 1234.0, 86399.0}) {
    for (const float startPrevX : {0.0f, 10.0f}) {
      seed(value);
      prepare();
      for (game::Horse& horse : state().horses) horse = {10, startPrevX};
      const ModelRace model = modelRace(reference, startPrevX);
      const int modelFrames = model.frames;

      const int64_t start = platform.now();
      game.runRace();
      const int64_t end = platform.now();
      SCOPED_TRACE("seed " + std::to_string(value) + " prevX " + std::to_string(startPrevX));
      EXPECT_EQ(state().winner, model.winner);
      for (size_t r = 0; r < 5; ++r) {
        EXPECT_EQ(state().horses[r].x, model.x[r]);
        EXPECT_EQ(state().horses[r].prevX, model.prevX[r]);
      }
      EXPECT_EQ(console.randomState(), reference.randomState());
      ASSERT_EQ(static_cast<int>(presentedAt.size()), modelFrames);
      EXPECT_GE(modelFrames, 20);
      EXPECT_LE(modelFrames, 40);
      // Each frame is shown at once and stays for 0.4 seconds on the ticking clock.
      std::vector<int64_t> times = presentedAt;
      times.push_back(end);
      EXPECT_LT(times.front() - start, 10000);
      for (size_t i = 1; i < times.size(); ++i) {
        const double frameSeconds = static_cast<double>(times[i] - times[i - 1]) / 1e6;
        EXPECT_GE(frameSeconds, 0.4 - 0.056) << "frame " << i;
        EXPECT_LT(frameSeconds, 0.4 + 0.056) << "frame " << i;
      }
      EXPECT_TRUE(platform.sounds.empty());
      EXPECT_EQ(host.frame().pixels, figures(state().currentPose, prevXs()));
    }
  }
}

// With sound on every frame ends with the two hoof tones of half a tick (11 units each), and the
// fanfare plays to its end before the race hands over.
TEST_F(Race, HoofTonesEveryFrameAndTheFanfareWithSoundOn) {
  state().soundOn = -1;
  seed(5.0);
  prepare();
  for (game::Horse& horse : state().horses) horse = {10, 10};
  state().horses[0] = {300, 290};  // two frames
  const int64_t start = platform.now();
  game.runRace();
  const double seconds = static_cast<double>(platform.now() - start) / 1e6;

  const auto& events = platform.sounds;
  ASSERT_GE(events.size(), 5u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i].kind, platform::SoundEvent::Kind::Tone) << i;
    EXPECT_EQ(events[i].frequencyHz, i % 2 == 0 ? 500 : 200) << i;
    EXPECT_EQ(events[i].lengthUnits, 11) << i;
  }
  int fanfareUnits = 0;
  for (size_t i = 4; i < events.size(); ++i) {
    EXPECT_NE(events[i].kind, platform::SoundEvent::Kind::Bell);
    fanfareUnits += events[i].lengthUnits;
  }
  EXPECT_EQ(fanfareUnits, 2043);
  EXPECT_GE(seconds, 2 * 0.344 + 2043 * 0.0025) << "the race waits for the fanfare's end";
  EXPECT_LT(seconds, 2 * 0.5 + 2043 * 0.0025 + 0.1);
}

// Start-up sets only x, so the first race after it starts with prevX 0 and its momentum: the
// first frame shows every horse 9 to 13 pixels on from the start.
TEST(FirstRaceAfterStartUp, FirstStepsCarryTheMomentumFromZero) {
  RaceRig rig;
  rig.console.randomize(4.0);
  rig.game.drawCourse();
  std::vector<float> firstSteps;
  rig.platform.onPresent = [&](const platform::Frame&) {
    if (!firstSteps.empty()) return;
    for (const game::Horse& horse : rig.game.state().horses) firstSteps.push_back(horse.x - horse.prevX);
  };
  rig.game.runRace();
  ASSERT_EQ(firstSteps.size(), 5u);
  for (const float step : firstSteps) {
    EXPECT_GE(step, 9);
    EXPECT_LE(step, 13);
  }
}

// The break key pressed during the countdown and during the race: one beep each, and the race
// runs on as if nothing had happened.
TEST(RaceBreakKey, BeepsOnceAndTheRaceGoesOn) {
  struct Outcome {
    game::GameState state;
    decltype(platform::Frame::pixels) picture;
    int bells = 0;
  };
  const auto race = [](bool pressBreak) {
    RaceRig rig;
    rig.console.randomize(8.0);
    if (pressBreak) rig.platform.press({0, 70, platform::kCtrl}, 2000000);  // during "Pronti ..."
    rig.game.drawCourse();
    if (pressBreak) rig.platform.press({0, 70, platform::kCtrl}, 3000000);  // some frames into the race
    rig.game.runRace();
    EXPECT_EQ(rig.platform.keysLeft(), 0u);
    return Outcome{rig.game.state(), rig.host.frame().pixels, rig.beeps()};
  };
  const Outcome quiet = race(false);
  const Outcome pressed = race(true);
  EXPECT_EQ(quiet.bells, 0);
  EXPECT_EQ(pressed.bells, 2);
  EXPECT_EQ(pressed.state.winner, quiet.state.winner);
  for (size_t r = 0; r < 5; ++r) EXPECT_EQ(pressed.state.horses[r].x, quiet.state.horses[r].x);
  EXPECT_TRUE(pressed.picture == quiet.picture);
}

// The graphics screen is framed in its background colour in every race, whatever border the
// winner's announcement of the race before gave the text screen (dark green, 2).
TEST(RaceBorder, EveryRaceIsFramedInTheGraphicsBackground) {
  RaceRig rig;
  rig.seat({{"Ada", 500.0f}});
  std::vector<std::pair<int, int>> graphicsBorders;  // (race, border) at every graphics screen shown
  int race = 0;
  rig.platform.onPresent = [&](const platform::Frame& frame) {
    if (frame.mode == platform::ScreenMode::Graphics) graphicsBorders.emplace_back(race, frame.border);
  };
  for (race = 1; race <= 3; ++race) {
    rig.game.drawCourse();
    rig.game.runRace();
    rig.game.announceWinner();
    ASSERT_EQ(rig.host.frame().border, 2) << "the announcement's own border";
  }
  ASSERT_FALSE(graphicsBorders.empty());
  std::set<int> races;
  for (const auto& [number, border] : graphicsBorders) {
    races.insert(number);
    EXPECT_EQ(border, 10) << "race " << number;
  }
  EXPECT_EQ(races.size(), 3u);
}

}  // namespace

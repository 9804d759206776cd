// The race's drawing and its whole run on the headless backend: one frame (five figures erased
// and five drawn, without the frame's wait), one frame as drawRunners does it with its 0.4 s wait
// on the virtual clock, and whole races from the first pass to the winner.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/game_stack.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"

namespace {

// A headless run whose script only waits, far longer than any benchmark runs on its clock.
struct HeadlessRace {
  std::ostringstream out;
  std::ostringstream err;
  platform::headless::HeadlessPlatform platform{
      std::make_shared<const platform::headless::Script>(*platform::headless::parseScript("wait 100000000\n").script),
      12LL * 3600 * 1000000, out, err};
  app::GameStack stack{platform};
  game::Game& game = stack.game;
  console::Graphics& graphics = stack.graphics;

  HeadlessRace() {
    game.startUp();
    game.state().soundOn = 0;
    graphics.enter(10, 0);
    stack.console.randomize(17.0);
  }
};

void BM_EraseAndDrawTenFigures(benchmark::State& bench) {
  HeadlessRace race;
  game::GameState& state = race.game.state();
  const std::string erase = "c0" + state.poseA;
  const std::string draw = "c2" + state.poseB;
  float x = 10;
  for (auto _ : bench) {
    for (int k = 0; k < 5; ++k) {
      race.graphics.pset(x, 40 * k, 0);
      race.graphics.draw(erase);
    }
    x = x >= 320 ? 10 : x + 11.75f;
    for (int k = 0; k < 5; ++k) {
      race.graphics.pset(x, 40 * k, 1);
      race.graphics.draw(draw);
    }
  }
}
BENCHMARK(BM_EraseAndDrawTenFigures);

void BM_DrawRunnersFrameOnTheVirtualClock(benchmark::State& bench) {
  HeadlessRace race;
  game::GameState& state = race.game.state();
  for (auto _ : bench) {
    for (game::Horse& horse : state.horses) horse = {horse.x >= 320 ? 10 : horse.x + 11.75f, horse.x};
    state.erasePose = state.currentPose;
    state.currentPose = state.currentPose == state.poseA ? state.poseB : state.poseA;
    race.game.drawRunners();
  }
}
BENCHMARK(BM_DrawRunnersFrameOnTheVirtualClock);

void BM_WholeRace(benchmark::State& bench) {
  HeadlessRace race;
  game::GameState& state = race.game.state();
  state.soundOn = bench.range(0) ? -1 : 0;
  state.currentPose = state.poseA;
  int64_t virtualMicros = 0;
  for (auto _ : bench) {
    for (game::Horse& horse : state.horses) horse = {10, 10};
    const int64_t start = race.platform.elapsedMicros();
    race.game.runRace();
    virtualMicros += race.platform.elapsedMicros() - start;
  }
  bench.counters["virtual_s_per_race"] =
      benchmark::Counter(static_cast<double>(virtualMicros) / 1e6 / static_cast<double>(bench.iterations()));
}
BENCHMARK(BM_WholeRace)->Arg(0)->Arg(1)->ArgName("sound");

}  // namespace

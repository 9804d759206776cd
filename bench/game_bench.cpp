// Whole headless games, in-process, as `zelto-race --headless --script` runs them: one player
// betting 1 on a horse in each of ten races, then 0 at the eleventh stake prompt, the final cash
// table, back to the menu and Esc. items_per_second is games per CPU second.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/headless_run.h"
#include "app/options.h"

namespace {

constexpr int kRaces = 10;

// The whole-process figure of scripts/bench.sh plays the same file.
std::string tenRaceScript() {
  std::ifstream in(ZR_SOURCE_ROOT "/bench/scripts/ten_races.zr", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_HeadlessGameOfTenRaces(benchmark::State& state) {
  const std::string script = tenRaceScript();
  if (script.empty()) {
    state.SkipWithError("cannot read bench/scripts/ten_races.zr");
    return;
  }
  std::ostringstream out;
  std::ostringstream err;
  for (auto _ : state) {
    out.str({});
    err.str({});
    const int status = app::runHeadless(script, app::kDefaultClockMicros, out, err);
    if (status != app::kExitOk) {
      state.SkipWithError(("status " + std::to_string(status) + ": " + err.str()).c_str());
      break;
    }
    benchmark::DoNotOptimize(out.str().size());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["races"] = kRaces;
}
BENCHMARK(BM_HeadlessGameOfTenRaces)->Unit(benchmark::kMillisecond);

}  // namespace

// Whole headless games, in-process, as `zelto-race --headless --script` runs them: one player
// betting 1 on a horse in each of ten races, then 0 at the eleventh stake prompt, the final cash
// table, back to the menu and Esc. items_per_second is games per CPU second.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "app/headless_run.h"
#include "app/options.h"

namespace {

constexpr int kRaces = 10;

std::string tenRaceScript() {
  std::string script =
      "until \"Premi un tasto per iniziare.\"\nkey space\nuntil \"per giocare\"\nkey 2\n"
      "until \"Quanti giocatori\"\ntype 1\nkey enter\nuntil \"GIOC.  1\"\ntype Ada\nkey enter\n";
  for (int race = 0; race < kRaces; ++race) {
    // Every `until` fails the run (status 3) if the game does not get there, so a status of 0
    // means all ten races were run.
    script += "until \"Ada,su che cavallo\"\ntype " + std::to_string(race % 5 + 1) +
              "\nkey enter\nuntil \"Ada,quanto punti\"\ntype 1\nkey enter\n"
              "until \"per farli partire\"\nkey space\nuntil \"LISTA CAVALLI\"\n";
  }
  script +=
      "until \"Ada,su che cavallo\"\ntype 1\nkey enter\nuntil \"Ada,quanto punti\"\ntype 0\nkey enter\n"
      "until \"C A S H\"\nwait 6\nstate\nkey space\nuntil \"per giocare\"\nkey esc\n";
  return script;
}

void BM_HeadlessGameOfTenRaces(benchmark::State& state) {
  const std::string script = tenRaceScript();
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

// The headless clock's jumps over repeating passes change nothing: every example script and a few
// hundred generated ones (random keys, type-ahead, Ctrl+Break, waits, dumps, `until`s that come
// and that time out, clocks just before midnight) give byte for byte the same output and exit
// status, ending at the same virtual time, with the clock jumping as with the clock stepping through
// every pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "console/console.h"
#include "console/host.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"
#include "platform/scan_codes.h"
#include "tests/support/script_output.h"

namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;

struct Outcome {
  int status = -1;
  std::string out, err;
  int64_t jumpedMicros = 0;
  int64_t endMicros = 0;  // virtual time at the end of the run
};

Outcome play(const std::string& scriptText, int64_t startOfDayMicros, bool jumps) {
  platform::headless::ParseResult parsed = platform::headless::parseScript(scriptText);
  EXPECT_TRUE(parsed.script) << parsed.error << " in\n" << scriptText;
  if (!parsed.script) return {};
  auto script = std::make_shared<const platform::headless::Script>(std::move(*parsed.script));
  std::ostringstream out, err;
  platform::headless::HeadlessPlatform headless(script, startOfDayMicros, out, err);
  headless.setClockJumps(jumps);
  Outcome outcome;
  outcome.status = app::runGame(headless, {.starting = [&headless](app::GameStack& stack) {
    headless.setStateProvider([&stack] { return stack.game.stateText(); });
  }});
  outcome.out = out.str();
  outcome.err = err.str();
  outcome.jumpedMicros = headless.jumpedMicros();
  outcome.endMicros = headless.elapsedMicros();
  return outcome;
}

// Compares the two clocks on one script; returns the time the jumping clock passed over.
int64_t expectSameBothWays(const std::string& script, int64_t startOfDayMicros, const std::string& name) {
  const Outcome stepping = play(script, startOfDayMicros, false);
  const Outcome jumping = play(script, startOfDayMicros, true);
  EXPECT_EQ(stepping.jumpedMicros, 0);
  EXPECT_EQ(jumping.status, stepping.status) << name << "\n" << script;
  EXPECT_EQ(jumping.err, stepping.err) << name << "\n" << script;
  EXPECT_EQ(jumping.endMicros, stepping.endMicros) << name << "\n" << script;
  // On a difference, the first line that differs says more than two whole outputs.
  if (jumping.out != stepping.out) {
    std::istringstream a(stepping.out), b(jumping.out);
    std::string lineA, lineB;
    int line = 1;
    while (std::getline(a, lineA) && std::getline(b, lineB) && lineA == lineB) ++line;
    ADD_FAILURE() << name << ": output line " << line << " differs:\n  stepping: " << lineA << "\n  jumping:  "
                  << lineB << "\n" << script;
  }
  return jumping.jumpedMicros;
}

TEST(ClockJump, ExampleScriptsGiveTheSameOutput) {
  int64_t jumped = 0;
  int scripts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZR_SOURCE_ROOT) / "examples")) {
    if (entry.path().extension() != ".zr") continue;
    const std::string script = testing_support::readSourceFile("examples/" + entry.path().filename().string());
    for (int64_t start : {12LL * 3600, 23LL * 3600 + 59 * 60 + 57, 7LL * 3600 + 3}) {
      jumped += expectSameBothWays(script, start * kMicrosPerSecond, entry.path().filename().string());
    }
    ++scripts;
  }
  EXPECT_GE(scripts, 5);
  EXPECT_GT(jumped, 60 * kMicrosPerSecond) << "the clock hardly jumped: the comparison shows little";
}

// A script typed by a careless player: a game of one to four players played round after round,
// with keys of every kind in between, bursts that arrive together while the program is busy,
// waits long and short, dumps, and `until`s for texts that come and for some that never do.
std::string randomScript(std::mt19937& random) {
  auto pick = [&random](std::initializer_list<const char*> choices) {
    return *(choices.begin() + std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random));
  };
  auto percent = [&random] { return std::uniform_int_distribution<int>(0, 99)(random); };
  std::ostringstream script;
  auto noise = [&] {
    if (percent() < 85) return;
    const int kind = percent() * 37 / 100;
    if (kind < 8) {
      script << "key " << pick({"ctrl+break", "ctrl+break", "numlock+ctrl+break", "capslock+ctrl+break", "f1", "left",
                                "del", "backspace", "home", "ins", "ctrl+t", "x", "9", "space"})
             << '\n';
    } else if (kind < 12) {
      // Type-ahead: a burst of keys at once, some beyond the 15-key buffer.
      const int burst = std::uniform_int_distribution<int>(3, 20)(random);
      script << "type ";
      for (int k = 0; k < burst; ++k) script << pick({"1", "2", "a", " ", "5"});
      script << '\n';
    } else if (kind < 24) {
      script << "wait " << pick({"0.01", "0.3", "0.45", "1", "2.75", "5"}) << '\n';
    } else if (kind < 34) {
      script << pick({"screen", "state", "sound", "attrs", "pixels"}) << '\n';
    } else if (kind < 36) {
      script << "until \"" << pick({"Premi", "LISTA", "mai scritto"}) << "\" " << pick({"0.5", "3"}) << '\n';
    } else if (kind < 37) {
      script << "key " << pick({"ctrl+c", "esc"}) << '\n';
    }
  };
  auto answer = [&](const std::string& prompt, std::initializer_list<const char*> answers) {
    if (percent() < 90) script << "until \"" << prompt << "\" " << pick({"20", "60"}) << '\n';
    noise();
    script << "type " << *(answers.begin() + std::uniform_int_distribution<size_t>(0, answers.size() - 1)(random))
           << "\nkey enter\n";
    noise();
  };
  const char* names[] = {"Ada", "Bo", "Ciro", "Dea"};
  script << "key a\n";
  noise();
  if (percent() < 60) script << "until \"per giocare\" 5\nkey s\n";  // sound on, so the tones and tunes play
  script << "key 2\n";
  const int players = std::uniform_int_distribution<int>(1, 4)(random);
  answer("Quanti giocatori", {std::to_string(players).c_str()});
  for (int p = 0; p < players; ++p) {
    answer("GIOC.  " + std::to_string(p + 1), {names[p]});
  }
  const int rounds = std::uniform_int_distribution<int>(1, 4)(random);
  const bool leaves = percent() < 35;
  for (int round = 0; round < rounds; ++round) {
    for (int p = 0; p < players; ++p) {
      if (percent() < 15) answer(std::string(names[p]) + ",su che cavallo", {"7", "x", "7", "x", "0"});  // refused or the end
      answer(std::string(names[p]) + ",su che cavallo", {"1", "2", "3", "4", "5"});
    }
    if (leaves && round == rounds - 1) {
      // 0 at a stake: the final cash table, whose pauses are counting loops; a Ctrl+Break that falls
      // due in one arrives late, with the script's next wait, and its handler runs in the wait after.
      script << "until \"" << names[0] << ",quanto punti\" 60\ntype 0\nkey enter\nwait "
             << std::uniform_int_distribution<int>(1, 250)(random) / 100.0 << "\nkey ctrl+break\nwait "
             << pick({"0.05", "1", "6"}) << "\nscreen\nwait 6\nscreen\n";
      break;
    }
    for (int p = 0; p < players; ++p) {
      if (percent() < 15) answer(std::string(names[p]) + ",quanto punti", {"600", "-5", "600", "-5", "0"});
      answer(std::string(names[p]) + ",quanto punti", {"50", "100", "250", "500", "1"});
    }
    script << "until \"per farli partire\" " << pick({"5", "30"}) << "\nkey space\n";
    noise();
    if (percent() < 50) {
      // Ctrl+Break in the middle of the race's waits: the break handler's beep makes that pass longer.
      script << "wait " << std::uniform_int_distribution<int>(50, 900)(random) / 100.0 << "\n";
      for (int k = std::uniform_int_distribution<int>(1, 3)(random); k > 0; --k) script << "key ctrl+break\n";
    }
    if (percent() < 30) {
      // Type-ahead during the race: the keys wait in the buffer, some are lost beyond 15.
      script << "wait 2\ntype " << pick({"3", "12", "1 2 3 4 5 1 2 3 4 5 1 2 3 4 5", "aaa"}) << '\n';
    }
    script << "wait " << pick({"8", "15", "20", "30"}) << '\n';
    noise();
  }
  script << "screen\nstate\nsound\nwait " << pick({"1", "20"}) << "\nscreen\n";
  return script.str();
}

TEST(ClockJump, GeneratedScriptsGiveTheSameOutput) {
  std::mt19937 random(20261224);
  int64_t jumped = 0;
  constexpr int kScripts = 300;
  for (int i = 0; i < kScripts; ++i) {
    const std::string script = randomScript(random);
    // One run in three starts seconds before midnight, the others anywhere in the day.
    const int64_t start = i % 3 == 0
                              ? 86400 * kMicrosPerSecond - std::uniform_int_distribution<int64_t>(1, 15 * kMicrosPerSecond)(random)
                              : std::uniform_int_distribution<int64_t>(0, 86400 * kMicrosPerSecond - 1)(random);
    jumped += expectSameBothWays(script, start, "generated script " + std::to_string(i));
    if (HasFailure()) break;  // one script that differs is enough to read
  }
  EXPECT_GT(jumped, 600 * kMicrosPerSecond) << "the clock hardly jumped: the comparison shows little";
}

// The pass in which the break handler runs is longer than the passes before it (the handler reads
// the clock) and is no pattern for the passes to come, even when it follows two passes alike: the
// clock jumps again only after two ordinary passes. No script gets there on its own, since a key
// from the script is a change of its own; here the press reaches the keyboard from outside the
// script, at the second poll after the script's `screen` (polls that both clocks step through),
// in the middle of a wait that an unguarded jump would lengthen by the handler's reading.
class BreakFromOutside : public platform::headless::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void pollKeys(platform::KeySink& sink) override {
    HeadlessPlatform::pollKeys(sink);
    if (elapsedMicros() < kScreenMicros || ++pollsAfterScreen_ != 2) return;
    sink.keyDown({0, platform::scan::kBreak, platform::kCtrl});
  }
  static constexpr int64_t kScreenMicros = kMicrosPerSecond;

 private:
  int pollsAfterScreen_ = 0;
};

TEST(ClockJump, APassInWhichTheBreakHandlerRanIsNoPattern) {
  auto playWait = [](bool jumps) {
    platform::headless::ParseResult parsed = platform::headless::parseScript("wait 1\nscreen\nwait 20\n");
    auto script = std::make_shared<const platform::headless::Script>(std::move(*parsed.script));
    std::ostringstream out, err;
    BreakFromOutside headless(script, 12 * 3600 * kMicrosPerSecond, out, err);
    headless.setClockJumps(jumps);
    console::Host host(headless);
    console::Console console(host);
    std::vector<int64_t> moments;  // when the handler ran, and when each wait ended
    console.trapBreak(platform::kCtrl, platform::scan::kBreak, [&] { moments.push_back(host.now()); });
    console.waitSeconds(3);
    moments.push_back(headless.elapsedMicros());
    console.waitSeconds(1);
    moments.push_back(headless.elapsedMicros());
    return std::make_pair(moments, headless.jumpedMicros());
  };
  const auto [stepping, notJumped] = playWait(false);
  const auto [jumping, jumped] = playWait(true);
  ASSERT_EQ(stepping.size(), 3u) << "the handler ran once";
  EXPECT_EQ(jumping, stepping);
  EXPECT_EQ(notJumped, 0);
  EXPECT_GT(jumped, 2 * kMicrosPerSecond) << "the clock hardly jumped: the comparison shows little";
}

}  // namespace

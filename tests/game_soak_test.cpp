// Hundreds of whole games in one run, played by a seeded random player who reads the screen and
// answers the prompts, often wrongly: wrong numbers, over-long and empty names, function keys,
// Ctrl+Break, Esc. Every game must end, the state's invariants must hold at every main-menu
// entry, and nothing may grow from one game to the next, neither the heap nor the stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/run.h"
#include "game/game.h"
#include "tests/support/heap_in_use.h"
#include "tests/support/menu_invariants.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_platform.h"

namespace {

constexpr int64_t kMicrosPerHour = 3600LL * 1000000;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kEnter = 13;

// The tests' platform with a player: it looks at the screen it is shown and types what a careless
// player would.
class PlayingPlatform : public testing_support::TestPlatform {
 public:
  PlayingPlatform(uint32_t seed, int targetGames)
      : TestPlatform(15LL * kMicrosPerHour), random_(seed), targetGames_(targetGames) {}

  void pollKeys(platform::KeySink& sink) override {
    TestPlatform::pollKeys(sink);
    if (state_) checkAlways();
    if (!frame_) return;
    if (changed_) observe();
    changed_ = false;
    if (now() < nextDecisionMicros_) return;
    decide(sink);
    nextDecisionMicros_ = now() + uniform(100000, 1500000);
  }
  void present(const platform::Frame& frame) override {
    TestPlatform::present(frame);
    frame_ = &frame;
    changed_ = true;
  }
  // Hours of sound: counted, not kept.
  void soundEvent(const platform::SoundEvent& event) override { tones += event.kind == platform::SoundEvent::Kind::Tone; }
  std::optional<int> quitRequested() override {
    if (inGame_ && now() - gameStartMicros_ > 2 * kMicrosPerHour) {
      stuck = true;
      return 0;
    }
    return TestPlatform::quitRequested();
  }

  void watch(const game::GameState& state) { state_ = &state; }

  // Called at every main-menu entry: the game that just ended, by the way it ended.
  void gameEnded() {
    if (inGame_) {
      ++games;
      if (sawGameOver_) {
        ++ruinEndings;
      } else if (sawTable_) {
        ++tableEndings;
        escCuts += !sawBanner_;
      } else {
        ++zeroPlayerEndings;
      }
      longestGameMicros = std::max(longestGameMicros, now() - gameStartMicros_);
    }
    inGame_ = sawGameOver_ = sawTable_ = sawBanner_ = false;
  }

  int games = 0, ruinEndings = 0, tableEndings = 0, zeroPlayerEndings = 0, escCuts = 0;
  int64_t keysSent = 0, tones = 0, negativeCash = 0, badSound = 0;
  int64_t longestGameMicros = 0;
  bool stuck = false;

 private:
  std::string row(int r) const { return testing_support::rowText(*frame_, r); }
  bool shows(const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (row(r).find(text) != std::string::npos) return true;
    return false;
  }
  int64_t uniform(int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(random_); }
  bool chance(int percent) { return uniform(0, 99) < percent; }

  void checkAlways() {
    for (int p = 1; p <= 4; ++p) negativeCash += state_->players[static_cast<size_t>(p)].cash < 0;
    badSound += state_->soundOn != -1 && state_->soundOn != 0;
  }
  void observe() {
    if (frame_->mode != platform::ScreenMode::Text) return;
    if (!inGame_ && frame_->cursorVisible && row(frame_->cursorRow).find("Quanti giocatori") != std::string::npos) {
      inGame_ = true;
      gameStartMicros_ = now();
    }
    if (!inGame_) return;
    if (frame_->width == 40 && shows("DATEVI ALL'EPICA")) sawGameOver_ = true;
    if (frame_->width == 80 && frame_->cell(1, 1).character == 0xDA && frame_->cell(1, 2).character == 0xC4)
      sawTable_ = true;
    if (sawTable_ && shows("C A S H")) sawBanner_ = true;
  }

  void key(platform::KeySink& sink, uint8_t character, uint8_t scanCode = 0, uint8_t shift = 0) {
    ++keysSent;
    sink.keyDown({character, scanCode, shift});
  }
  void text(platform::KeySink& sink, const std::string& keys) {
    for (char c : keys) key(sink, static_cast<uint8_t>(c));
  }
  void functionKey(platform::KeySink& sink) {
    static constexpr uint8_t kScans[] = {59, 60, 63, 68, 133, 71, 72, 75, 77, 79, 80, 82, 83};
    key(sink, 0, kScans[uniform(0, std::size(kScans) - 1)]);
  }
  void ctrlBreak(platform::KeySink& sink) {
    for (int64_t i = uniform(1, 3); i > 0; --i) key(sink, 0, 70, platform::kCtrl);
  }
  // Something that is no answer: typed ahead, it reaches whatever reads the keyboard next.
  void junk(platform::KeySink& sink) {
    const int64_t kind = uniform(0, 3);
    if (kind == 0) functionKey(sink);
    if (kind == 1) ctrlBreak(sink);
    if (kind == 2) key(sink, static_cast<uint8_t>(uniform('a', 'z')));
    if (kind == 3) key(sink, ' ');
  }
  std::string letters(int64_t count) {
    std::string name;
    for (int64_t i = 0; i < count; ++i) name += static_cast<char>(uniform(0, 1) ? uniform('a', 'z') : uniform('A', 'Z'));
    return name;
  }
  // An answer to a numeric prompt: mostly `good`, sometimes 0 (which leaves the game), sometimes wrong.
  // During the bets an Esc typed right after the 0 waits for the final cash table and cuts it short.
  void answer(platform::KeySink& sink, const std::string& good, int quitPercent, bool escAfterQuit = false) {
    static const char* const kWrong[] = {"", "x", "-1", "1.5", "123456789", "7 7", "99999", "1e3"};
    if (chance(quitPercent)) {
      text(sink, chance(80) ? "0" : "000");
      key(sink, kEnter);
      if (escAfterQuit && chance(40)) key(sink, kEsc);
      return;
    } else if (chance(12)) {
      text(sink, kWrong[uniform(0, std::size(kWrong) - 1)]);
    } else if (chance(3)) {
      functionKey(sink);
      text(sink, good);
    } else if (chance(3)) {
      text(sink, "5");
      key(sink, kEsc);  // Esc in a line input clears the line
      text(sink, good);
    } else {
      text(sink, good);
    }
    if (chance(2)) ctrlBreak(sink);
    key(sink, kEnter);
  }
  // The cash shown for `name` in the standings on row 2 of the bets screen.
  std::optional<long> cashOf(const std::string& name) {
    const std::string standings = row(2);
    const size_t at = standings.find(name + " $ ");
    if (name.empty() || at == std::string::npos) return std::nullopt;
    return std::strtol(standings.c_str() + at + name.size() + 3, nullptr, 10);
  }

  void decide(platform::KeySink& sink) {
    if (frame_->mode == platform::ScreenMode::Graphics) {
      if (chance(10)) junk(sink);
      return;
    }
    if (frame_->cursorVisible) {
      const std::string line = row(frame_->cursorRow);
      if (line.find("Quanti giocatori") != std::string::npos) {
        answer(sink, std::to_string(uniform(1, 4)), 8);
      } else if (line.find("COME TI CHIAMI") != std::string::npos) {
        if (chance(5)) {
          key(sink, kEnter);  // no name
        } else {
          text(sink, letters(chance(8) ? uniform(9, 14) : uniform(1, 8)));
          key(sink, kEnter);
        }
      } else if (line.find("su che cavallo") != std::string::npos) {
        answer(sink, std::to_string(uniform(chance(10) ? 6 : 1, chance(10) ? 9 : 5)), 2, true);
      } else if (line.find("quanto punti") != std::string::npos) {
        const size_t comma = line.find(',');
        const size_t first = line.find_first_not_of(' ');
        const std::optional<long> cash = cashOf(line.substr(first, comma - first));
        const long all = cash.value_or(500);
        long stake = chance(35) ? all : uniform(1, std::max(1L, all));
        if (chance(5)) stake = all + 1;  // more than the cash: refused
        answer(sink, std::to_string(stake), 2, true);
      } else {
        answer(sink, "1", 0);  // after "Redo from start" the prompt is a bare "? "
      }
      return;
    }
    if (shows("Premi un tasto per iniziare")) {
      key(sink, ' ');
    } else if (shows("per giocare")) {
      if (games >= targetGames_) {
        key(sink, kEsc);
      } else if (chance(80)) {
        key(sink, '2');
      } else if (chance(30)) {
        key(sink, chance(50) ? 's' : 'S');
      } else if (chance(30)) {
        key(sink, '1');
      } else {
        junk(sink);
      }
    } else if (shows("I S T R U Z I O N I") || shows("per farli partire") || shows("DATEVI ALL'EPICA")) {
      if (chance(15)) junk(sink);
      key(sink, chance(50) ? ' ' : 'k');
    } else if (frame_->width == 80 && frame_->cell(1, 1).character == 0xDA) {
      key(sink, chance(25) ? kEsc : ' ');  // the final cash table
    } else if (chance(10)) {
      junk(sink);
    }
  }

  std::mt19937 random_;
  int targetGames_;
  int64_t nextDecisionMicros_ = 0;
  const platform::Frame* frame_ = nullptr;
  const game::GameState* state_ = nullptr;
  bool changed_ = false;
  bool inGame_ = false, sawGameOver_ = false, sawTable_ = false, sawBanner_ = false;
  int64_t gameStartMicros_ = 0;
};

int gamesFromEnvironment(int fallback) {
  const char* text = std::getenv("ZR_SOAK_GAMES");
  return text ? std::atoi(text) : fallback;
}

TEST(GameSoak, HundredsOfGamesEndKeepTheInvariantsAndLeaveNothingBehind) {
  const int targetGames = gamesFromEnvironment(300);
  PlayingPlatform platform(20261222, targetGames);
  int menus = 0, brokenInvariants = 0;
  std::vector<size_t> heapAtMenu;          // bytes in use at each menu entry after a game
  std::vector<uintptr_t> stackAtMenu;      // where the hook's frame lies
  // Room for every entry up front, so that the measurement itself allocates nothing on the way.
  heapAtMenu.reserve(static_cast<size_t>(targetGames) * 4 + 100);
  stackAtMenu.reserve(static_cast<size_t>(targetGames) * 4 + 100);
  const int status = app::runGame(platform, {.starting = [&](app::GameStack& stack) {
    game::Game& game = stack.game;
    platform.watch(game.state());
    game.onMainMenu = [&](const game::GameState& state) {
      volatile char marker = 0;
      ++menus;
      const int gamesBefore = platform.games;
      platform.gameEnded();
      brokenInvariants += !testing_support::brokenMenuInvariant(state).empty();
      stackAtMenu.push_back(reinterpret_cast<uintptr_t>(&marker));
      if (platform.games > gamesBefore) heapAtMenu.push_back(heapBytesInUse());
    };
  }});
  ASSERT_FALSE(platform.stuck) << "game " << platform.games + 1 << " did not end";
  EXPECT_EQ(status, 0);
  ASSERT_EQ(platform.games, targetGames);
  EXPECT_EQ(brokenInvariants, 0);
  EXPECT_EQ(platform.negativeCash, 0);
  EXPECT_EQ(platform.badSound, 0);
  // Every way out was taken many times.
  EXPECT_GE(platform.ruinEndings, targetGames / 10);
  EXPECT_GE(platform.tableEndings, targetGames / 10);
  EXPECT_GE(platform.zeroPlayerEndings, targetGames / 20);
  EXPECT_GE(platform.escCuts, 1);
  EXPECT_GT(platform.tones, 0);

  // The flow comes back to the menu at the same depth every time.
  for (uintptr_t address : stackAtMenu) ASSERT_EQ(address, stackAtMenu.front());
  // The heap, once the state's texts have reached their longest, stays where it was: the last third
  // of the run may not rise above the middle third. A leak of even one small block a game would add
  // kilobytes over a hundred games.
  ASSERT_GE(heapAtMenu.size(), 90u);
  const size_t third = heapAtMenu.size() / 3;
  size_t settled = 0, highest = 0;
  for (size_t i = third; i < 2 * third; ++i) settled = std::max(settled, heapAtMenu[i]);
  for (size_t i = 2 * third; i < heapAtMenu.size(); ++i) highest = std::max(highest, heapAtMenu[i]);
  EXPECT_LE(highest, settled + 1024) << "settled at " << settled << " bytes, rose to " << highest;
  std::printf("game soak: %d games (%d ruined, %d final tables of which %d cut by Esc, %d without players), "
              "%d menu entries, %lld keys, %lld tones, %.1f virtual hours, longest game %.1f min, heap %zu -> %zu bytes\n",
              platform.games, platform.ruinEndings, platform.tableEndings, platform.escCuts,
              platform.zeroPlayerEndings, menus, static_cast<long long>(platform.keysSent),
              static_cast<long long>(platform.tones), static_cast<double>(platform.now() - 15 * kMicrosPerHour) / kMicrosPerHour,
              static_cast<double>(platform.longestGameMicros) / 60e6, settled, heapAtMenu.back());
}

}  // namespace

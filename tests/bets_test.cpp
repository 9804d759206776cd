// The bets: standings, horse list, the prompts' rows and answer columns, refusals with the answer
// blanked, the stake limit, the way out with 0, the deduction and the four-player scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_rig.h"

namespace {

using testing_support::GameRig;
using testing_support::KeyScript;
using testing_support::trimmed;

const std::string kStartPrompt = "I cavalli sono sulla linea di partenza.Premi un tasto per farli partire.";
constexpr int kMagenta = 13 % 8;  // background 13 shows as colour 5

std::string horsePrompt(const std::string& name) { return "    " + name + ",su che cavallo punti (batti il numero)? "; }
std::string stakePrompt(const std::string& name, int horse) {
  return "    " + name + ",quanto punti su " + game::HORSE_NAMES[static_cast<size_t>(horse - 1)] + "? ";
}

TEST(Bets, LayoutForOneAndThreePlayers) {
  struct Case {
    std::vector<std::string> names;
    int horseColumn, stakeColumn;
  };
  const Case cases[] = {
      {{"A"}, 47, 39},
      {{"Annalisa"}, 54, 46},
      {{"A", "B", "C"}, 47, 39},
      {{"Annalisa", "Bartolom", "Carlotta"}, 54, 46},
  };
  for (const Case& c : cases) {
    const int count = static_cast<int>(c.names.size());
    SCOPED_TRACE(std::to_string(count) + " players named like " + c.names[0]);
    GameRig rig;
    rig.seat(c.names, {500, 250, 7});
    KeyScript keys{rig.platform};
    for (int p = 1; p <= count; ++p) keys.line(std::to_string(p + 1));
    for (int p = 1; p <= count; ++p) keys.line(std::to_string(p * 2));
    keys.type(" ");
    keys.end();
    rig.game.placeBets();
    EXPECT_EQ(rig.platform.keysLeft(), 1u) << "the start prompt took one key";
    EXPECT_EQ(rig.beeps(), 0);

    // Standings on row 2, one band in 10 on 4 up to the end of the last entry.
    const std::vector<std::string> amounts = {" 500 ", " 250 ", " 7 "};
    int end = 0;
    for (int p = 1; p <= count; ++p) {
      const int column = p == 1 ? 1 : 22 * (p - 1);
      const std::string entry = c.names[static_cast<size_t>(p - 1)] + " $" + amounts[static_cast<size_t>(p - 1)];
      EXPECT_EQ(rig.text(2, column, static_cast<int>(entry.size())), entry);
      end = column + static_cast<int>(entry.size()) - 1;
    }
    for (int column = 1; column <= end; ++column) {
      EXPECT_EQ(rig.foreground(2, column), 10) << column;
      EXPECT_EQ(rig.background(2, column), 4) << column;
    }
    EXPECT_EQ(rig.background(2, end + 1), 1);
    // The horse list.
    EXPECT_EQ(rig.text(7, 22, 31), "-------- LISTA CAVALLI --------");
    EXPECT_EQ(rig.foreground(7, 22), 14);
    EXPECT_EQ(rig.background(7, 52), 4);
    for (int k = 1; k <= 5; ++k) {
      EXPECT_EQ(rig.text(8 + k, 28, 20), " " + std::to_string(k) + " .  " + game::HORSE_NAMES[static_cast<size_t>(k - 1)]);
      EXPECT_EQ(rig.foreground(8 + k, 47), 10);
      EXPECT_EQ(rig.background(8 + k, 47), 6);
    }
    // Every horse prompt, then every stake prompt, each answer at its column.
    for (int p = 1; p <= count; ++p) {
      const std::string& name = c.names[static_cast<size_t>(p - 1)];
      const std::string horse = std::to_string(p + 1), stake = std::to_string(p * 2);
      EXPECT_EQ(trimmed(rig.row(16 + p)), horsePrompt(name) + horse);
      EXPECT_EQ(rig.text(16 + p, c.horseColumn, 1), horse);
      EXPECT_EQ(trimmed(rig.row(16 + count + p)), stakePrompt(name, p + 1) + stake);
      EXPECT_EQ(rig.text(16 + count + p, c.stakeColumn, static_cast<int>(stake.size())), stake);
      EXPECT_EQ(rig.foreground(16 + p, 1), 14);
      EXPECT_EQ(rig.background(16 + p, 1), kMagenta);
      const game::Player& player = rig.game.state().players[static_cast<size_t>(p)];
      EXPECT_EQ(player.horse, static_cast<float>(p + 1));
      EXPECT_EQ(player.horseName, game::HORSE_NAMES[static_cast<size_t>(p)]);
      EXPECT_EQ(player.stake, p * 2);
    }
    EXPECT_EQ(trimmed(rig.row(14)), "    " + kStartPrompt);
    EXPECT_EQ(rig.background(14, 76), kMagenta);
    // The stakes are off the cash; the standings keep the amounts from before.
    const std::vector<float> after = {498, 246, 1};
    for (int p = 1; p <= count; ++p) EXPECT_EQ(rig.game.state().players[static_cast<size_t>(p)].cash, after[static_cast<size_t>(p - 1)]);
    EXPECT_EQ(rig.text(2, 1, static_cast<int>(c.names[0].size()) + 7), c.names[0] + " $ 500 ");
  }
}

// Player 4's amount stays on row 2 only while the name's length and the cash's digits come to 11.
TEST(Bets, FourthStandingMovesToRow3WhenItDoesNotFit) {
  struct Case {
    std::string name;
    float cash;
    bool onRow3;
  };
  const Case cases[] = {
      {"Annalisa", 999, false},
      {"Annalisa", 1000, true},
      {"Giovann", 1000, false},
      {"Bobb", 1234567, false},
      {"Bobby", 1234567, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.cash));
    GameRig rig;
    rig.seat({"P", "Q", "R", c.name}, {500, 500, 500, c.cash});
    KeyScript keys{rig.platform};
    keys.line("0");  // leaves at the first prompt, before anything scrolls
    keys.end();
    EXPECT_THROW(rig.game.placeBets(), game::LeaveGame);
    const std::string amount = console::Console::formatNumber(c.cash);
    const int nameEnd = 66 + static_cast<int>(c.name.size()) + 1;  // the " $" ends here
    EXPECT_EQ(rig.text(2, 66, static_cast<int>(c.name.size()) + 2), c.name + " $");
    if (c.onRow3) {
      EXPECT_EQ(rig.text(3, 1, static_cast<int>(amount.size())), amount);
      EXPECT_EQ(rig.background(3, 1), 4);
      EXPECT_EQ(trimmed(rig.row(2)).size(), static_cast<size_t>(nameEnd));
    } else {
      EXPECT_EQ(rig.text(2, nameEnd + 1, static_cast<int>(amount.size())), amount);
      EXPECT_EQ(trimmed(rig.row(3)), "");
    }
  }
}

// Refused answers: one beep each, the answer blanked in background 1, the same prompt again.
TEST(Bets, RefusedAnswersAreBlankedAndAskedAgain) {
  struct Case {
    const char* what;
    float cash;
    std::vector<std::string> horses;  // the last one accepted
    std::vector<std::string> stakes;  // the last one accepted
    int horse, stake;
  };
  const Case cases[] = {
      {"horses 6 and 9, then 05", 500, {"6", "9", "05"}, {"10"}, 5, 10},
      {"empty and non-numeric horses", 500, {"", "x1", "-3", "1"}, {"10"}, 1, 10},
      {"a stake one above the cash", 500, {"2"}, {"501", "500"}, 2, 500},
      {"a stake of the whole cash", 37, {"2"}, {"37"}, 2, 37},
      // The stake is 16 bits: a larger answer is refused whatever the cash.
      {"40000 with cash to cover it", 50000, {"3"}, {"40000", "1"}, 3, 1},
      {"32768 refused, 32767 taken", 50000, {"3"}, {"32768", "32767"}, 3, 32767},
      {"eight digits", 1e8f, {"3"}, {"99999999", "65536", "12"}, 3, 12},
      {"an answer of 9 digits", 500, {"4"}, {"000000001", "0001"}, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameRig rig;
    rig.seat({"Bo"}, {c.cash});
    KeyScript keys{rig.platform};
    for (const std::string& answer : c.horses) keys.line(answer);
    for (const std::string& answer : c.stakes) keys.line(answer);
    keys.type(" ");
    keys.end();
    rig.game.placeBets();
    const game::Player& player = rig.game.state().players[1];
    EXPECT_EQ(rig.beeps(), static_cast<int>(c.horses.size() + c.stakes.size()) - 2);
    EXPECT_EQ(player.horse, static_cast<float>(c.horse));
    EXPECT_EQ(player.stake, c.stake);
    EXPECT_EQ(player.cash, c.cash - static_cast<float>(c.stake));
    EXPECT_EQ(rig.game.state().entryRejected, 0);
    // Rows 17 and 18 hold the last prompts; what the refused answers left is blank, in background 1.
    auto check = [&](int row, int column, const std::vector<std::string>& answers) {
      size_t longest = 0;
      for (const std::string& answer : answers) longest = std::max(longest, answer.size());
      const std::string& accepted = answers.back();
      EXPECT_EQ(rig.text(row, column, static_cast<int>(accepted.size())), accepted);
      for (int cell = column + static_cast<int>(accepted.size()); cell < column + static_cast<int>(longest); ++cell) {
        EXPECT_EQ(rig.host.frame().cell(row, cell).character, ' ') << row << "," << cell;
        EXPECT_EQ(rig.background(row, cell), 1) << row << "," << cell;
      }
      EXPECT_EQ(trimmed(rig.row(row)).size(), static_cast<size_t>(column - 1) + accepted.size());
    };
    check(17, 48, c.horses);
    check(18, 40, c.stakes);
    EXPECT_EQ(trimmed(rig.row(17)).substr(0, 45), horsePrompt("Bo").substr(0, 45));
    EXPECT_EQ(trimmed(rig.row(18)).substr(0, 37), stakePrompt("Bo", c.horse).substr(0, 37));
    EXPECT_EQ(trimmed(rig.row(19)), "");
  }
}

// A 0 at any numeric prompt leaves the game; no stake of this race is taken off.
TEST(Bets, ZeroLeavesBeforeAnyDeduction) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;
  };
  const Case cases[] = {
      {"the first horse", {"0"}},
      {"the second player's horse", {"1", "00"}},
      {"the last stake", {"1", "2", "100", "00000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameRig rig;
    rig.seat({"Al", "Bo"}, {500, 300});
    KeyScript keys{rig.platform};
    for (const std::string& answer : c.answers) keys.line(answer);
    keys.end();
    EXPECT_THROW(rig.game.placeBets(), game::LeaveGame);
    EXPECT_EQ(rig.game.state().players[1].cash, 500);
    EXPECT_EQ(rig.game.state().players[2].cash, 300);
    EXPECT_EQ(rig.beeps(), 0);
    EXPECT_EQ(rig.game.state().skipFinalTable, 0);
    EXPECT_EQ(trimmed(rig.row(14)), "") << "no start prompt";
  }
}

// Four players: the last stake prompt is on row 24, and every answer entered there scrolls.
TEST(Bets, FourPlayersScrollFromRow24) {
  GameRig rig;
  rig.seat({"A", "B", "C", "D"}, {500, 500, 500, 500});
  KeyScript keys{rig.platform};
  for (const char* horse : {"1", "2", "3", "4"}) keys.line(horse);
  for (const char* stake : {"10", "20", "30", "999", "40"}) keys.line(stake);
  keys.type(" ");
  keys.end();
  rig.game.placeBets();
  // Two scrolls: everything stands two rows higher than it was written.
  EXPECT_EQ(trimmed(rig.row(1)), "");
  EXPECT_EQ(rig.text(5, 22, 8), "--------");
  EXPECT_EQ(rig.text(7, 28, 6), " 1 .  ");
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(trimmed(rig.row(14 + p)), horsePrompt(std::string(1, 'A' + p - 1)) + std::to_string(p));
  EXPECT_EQ(trimmed(rig.row(19)), stakePrompt("A", 1) + "10");
  EXPECT_EQ(trimmed(rig.row(21)), stakePrompt("C", 3) + "30");
  EXPECT_EQ(trimmed(rig.row(22)), stakePrompt("D", 4) + "999") << "the refused answer stays visible";
  EXPECT_EQ(trimmed(rig.row(23)), stakePrompt("D", 4) + "40");
  EXPECT_EQ(rig.background(23, 41), 1) << "the blanking was on row 24";
  EXPECT_EQ(trimmed(rig.row(24)), "");
  // The start prompt is still written at row 14.
  EXPECT_EQ(trimmed(rig.row(14)), "    " + kStartPrompt);
  EXPECT_EQ(rig.beeps(), 1);
  const std::vector<float> cash = {490, 480, 470, 460};
  for (int p = 1; p <= 4; ++p) EXPECT_EQ(rig.game.state().players[static_cast<size_t>(p)].cash, cash[static_cast<size_t>(p - 1)]);
}

}  // namespace

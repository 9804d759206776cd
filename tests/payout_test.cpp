// The winner's announcement on the 40-column text screen and the payout of winning stakes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/game_rig.h"

namespace {

using testing_support::GameRig;

// The rig as the race leaves it: the graphics screen, 40 columns.
void enterFromRace(GameRig& rig, int winner) {
  rig.graphics.enter(0, 1);
  rig.game.state().winner = winner;
}

TEST(AnnounceWinner, NameBlinksAfterHaVintoOnRow13) {
  struct Case {
    int winner;
    std::string name;
    int trailingBlanks;
  };
  const Case cases[] = {{4, "Speedy Gonzale", 0}, {2, "Turbine", 7}, {1, "Furia d' oro", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("winner " + std::to_string(c.winner));
    GameRig rig;
    enterFromRace(rig, c.winner);
    rig.game.announceWinner();
    const platform::Frame& frame = rig.host.frame();
    EXPECT_EQ(frame.mode, platform::ScreenMode::Text);
    EXPECT_EQ(frame.width, 40);
    EXPECT_EQ(frame.border, 2);
    EXPECT_EQ(rig.text(13, 12, 9), "Ha vinto ");
    EXPECT_EQ(rig.text(13, 21, 14), c.name + std::string(static_cast<size_t>(c.trailingBlanks), ' '));
    for (int column = 12; column <= 20; ++column) {
      EXPECT_EQ(frame.cell(13, column).attribute, platform::makeAttribute(10, 4, false)) << "column " << column;
    }
    // The name's trailing blanks carry its background too.
    for (int column = 21; column <= 34; ++column) {
      EXPECT_EQ(frame.cell(13, column).attribute, platform::makeAttribute(14, 3, true)) << "column " << column;
    }
    // Nothing else is written: the rest of the screen is blank in grey on black.
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 40; ++column) {
        if (row == 13 && column >= 12 && column <= 34) continue;
        ASSERT_EQ(frame.cell(row, column).character, ' ') << row << "," << column;
        ASSERT_EQ(frame.cell(row, column).attribute, 0x07) << row << "," << column;
      }
    }
    EXPECT_EQ(frame.cursorRow, 14);
    EXPECT_EQ(frame.cursorColumn, 1);
  }
}

TEST(AnnounceWinner, WaitsTwoAndAHalfSecondsThenRunnersBackAtTen) {
  GameRig rig;
  enterFromRace(rig, 3);
  auto& state = rig.game.state();
  for (int k = 0; k < 5; ++k) state.horses[static_cast<size_t>(k)] = {320.0f + static_cast<float>(k), 300.0f};
  rig.platform.pressCharacter('x');  // a key typed meanwhile stays for the screens that follow
  const int64_t start = rig.platform.now();
  rig.game.announceWinner();
  const int64_t elapsed = rig.platform.now() - start;
  EXPECT_GE(elapsed, 2500000 - 55000);  // measured on the timer, which moves in ticks of about 55 ms
  EXPECT_LT(elapsed, 2600000);
  for (const game::Horse& horse : state.horses) {
    EXPECT_EQ(horse.x, 10);
    EXPECT_EQ(horse.prevX, 10);
  }
  EXPECT_EQ(rig.console.inkey(), "x");
  EXPECT_TRUE(rig.platform.sounds.empty());
}

TEST(AnnounceWinner, PaysSixTimesTheStakeToEveryoneWhoBackedTheWinner) {
  struct Bet {
    float cashAfterStake;
    float horse;
    int16_t stake;
    float cashAfterPayout;
  };
  struct Case {
    const char* what;
    int playerCount;
    Bet bets[4];
  };
  const Case cases[] = {
      {"nobody backed it", 3, {{400, 1, 100, 400}, {0, 2, 500, 0}, {499, 5, 1, 499}, {500, 3, 7, 500}}},
      {"one of three", 3, {{400, 1, 100, 400}, {300, 3, 200, 1500}, {499, 5, 1, 499}, {500, 3, 7, 500}}},
      {"all four, each their own stake", 4, {{0, 3, 500, 3000}, {32767, 3, 32767, 229369}, {9, 3, 1, 15}, {20, 3, 0, 20}}},
      // The product does not fit in 16 bits.
      {"the largest stake", 1, {{0, 3, 32767, 196602}, {1, 3, 1, 1}, {1, 3, 1, 1}, {1, 3, 1, 1}}},
      // Slots beyond the players of this game are not paid, whatever they hold.
      {"a slot out of the game", 2, {{10, 1, 1, 10}, {10, 2, 1, 10}, {10, 3, 1, 10}, {10, 3, 1, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameRig rig;
    enterFromRace(rig, 3);
    auto& state = rig.game.state();
    state.playerCount = static_cast<float>(c.playerCount);
    for (int p = 1; p <= 4; ++p) {
      game::Player& player = state.players[static_cast<size_t>(p)];
      player.cash = c.bets[p - 1].cashAfterStake;
      player.horse = c.bets[p - 1].horse;
      player.stake = c.bets[p - 1].stake;
    }
    rig.game.announceWinner();
    for (int p = 1; p <= 4; ++p) {
      EXPECT_EQ(state.players[static_cast<size_t>(p)].cash, c.bets[p - 1].cashAfterPayout) << "player " << p;
    }
  }
}

}  // namespace

// The check of typed numbers: what is acceptable, the length kept for the screen's repair, and the
// acceptable 0 that leaves the game.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_rig.h"

namespace {

TEST(NumericEntry, AcceptsOneToEightDigitsAndLeavesOnZero) {
  struct Case {
    std::string answer;
    int rejected;
    bool leaves;
  };
  const Case cases[] = {
      {"", 1, false},
      {"5", 0, false},
      {"12345678", 0, false},
      {"99999999", 0, false},
      {"123456789", 1, false},
      {"0", 0, true},
      {"00", 0, true},
      {"00000000", 0, true},
      {"000000000", 1, false},
      {"007", 0, false},
      {"-1", 1, false},
      {"+1", 1, false},
      {"1.5", 1, false},
      {"1E2", 1, false},
      {"1 2", 1, false},
      {"0A", 1, false},
      {"A0", 1, false},
      {"/", 1, false},  // the codes either side of the digits
      {":", 1, false},
      {"123456789012", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    testing_support::GameRig rig;
    game::GameState& state = rig.game.state();
    state.answerText = c.answer;
    state.entryLength = -1;
    bool left = false;
    try {
      rig.game.checkNumericEntry();
    } catch (const game::LeaveGame&) {
      left = true;
    }
    EXPECT_EQ(left, c.leaves);
    EXPECT_EQ(state.entryRejected, c.rejected);
    EXPECT_EQ(state.entryLength, static_cast<int>(c.answer.size()));
    EXPECT_EQ(rig.beeps(), 0);
    EXPECT_EQ(state.answerText, c.answer);
  }
}

}  // namespace

// Registration: the number of players with its refusals and the way out with 0, then the names
// with the long-name message and pause and the empty name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_rig.h"

namespace {

using testing_support::GameRig;
using testing_support::KeyScript;
using testing_support::trimmed;

const std::string kCountPrompt = std::string(13, ' ') + "Quanti giocatori (1-4)? ";
const char kLongNameMessage[] = "Per favore,batti nomi con meno di 8 lettere.";

std::string nameRow(int player, const std::string& name) {
  return std::string(9, ' ') + "COME TI CHIAMI GIOC.  " + std::to_string(player) + " ? " + name;
}

// Every refused answer gives one beep and the question again on a freshly cleared screen.
TEST(Registration, RefusedCountsAskAgainOnAClearScreen) {
  for (const std::string answer : {"5", "9", "A", "-1", "", "123456789", "12345", "00000000 0"}) {
    SCOPED_TRACE("answer \"" + answer + "\"");
    GameRig rig;
    KeyScript keys{rig.platform};
    keys.line(answer);
    keys.line("1");
    keys.line("Al");
    keys.end();
    rig.game.registerPlayers();
    EXPECT_EQ(rig.beeps(), 1);
    EXPECT_EQ(trimmed(rig.row(10)), kCountPrompt + "1");
    EXPECT_EQ(trimmed(rig.row(11)), "");
    EXPECT_EQ(trimmed(rig.row(12)), nameRow(1, "Al"));
    for (int r : {1, 9, 13, 24}) EXPECT_EQ(trimmed(rig.row(r)), "") << "row " << r;
    EXPECT_EQ(rig.foreground(10, 38), 10);
    EXPECT_EQ(rig.background(10, 60), 6);
    EXPECT_EQ(rig.game.state().playerCount, 1);
    EXPECT_EQ(rig.game.state().entryRejected, 0);
    EXPECT_EQ(rig.game.state().skipFinalTable, 0);
  }
}

TEST(Registration, AcceptedCountsAndNames) {
  struct Case {
    std::string count;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"1", {"Anna"}},
      {"01", {"Q"}},
      {"2", {"Al", "Al"}},  // two players may share a name
      {"004", {"Anna", "Bo", "Carlotta", "0"}},  // a name of 0 is only a name
      {"4", {"a b", "12345678", "\x82t\x82", "D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + c.count);
    GameRig rig;
    for (int p = 1; p <= 4; ++p) rig.game.state().players[static_cast<size_t>(p)].name = "old";
    KeyScript keys{rig.platform};
    keys.line(c.count);
    for (const std::string& name : c.names) keys.line(name);
    keys.end();
    rig.game.registerPlayers();
    const game::GameState& state = rig.game.state();
    EXPECT_EQ(rig.beeps(), 0);
    EXPECT_EQ(state.playerCount, static_cast<float>(c.names.size()));
    for (int p = 1; p <= 4; ++p) {
      const size_t slot = static_cast<size_t>(p);
      const std::string expected = slot <= c.names.size() ? c.names[slot - 1] : "";
      EXPECT_EQ(state.players[slot].name, expected) << "slot " << p;
      if (slot <= c.names.size()) {
        EXPECT_EQ(trimmed(rig.row(11 + p)), nameRow(p, expected));
        EXPECT_EQ(rig.text(11 + p, 36, static_cast<int>(expected.size())), expected);
      }
      EXPECT_EQ(state.players[slot].cash, 0) << "registration leaves the cash alone";
    }
    EXPECT_EQ(rig.console.cursorRow(), 12 + static_cast<int>(c.names.size()));
    EXPECT_EQ(rig.console.cursorColumn(), 1);
  }
}

// A 0 for the number of players leaves the game with the final cash table skipped; the main
// menu then finds the flag cleared again.
TEST(Registration, ZeroReturnsToTheMenuWithoutTheFinalTable) {
  for (const std::string answer : {"0", "00"}) {
    SCOPED_TRACE(answer);
    {
      GameRig rig;
      KeyScript keys{rig.platform};
      keys.line(answer);
      keys.end();
      EXPECT_THROW(rig.game.registerPlayers(), game::LeaveGame);
      EXPECT_EQ(rig.game.state().skipFinalTable, 1) << "what endGame reads";
      EXPECT_EQ(rig.beeps(), 0);
    }
    GameRig rig;
    std::vector<int> skipAtMenu;
    std::vector<std::string> firstNameAtMenu;
    rig.game.onMainMenu = [&](const game::GameState& state) {
      skipAtMenu.push_back(state.skipFinalTable);
      firstNameAtMenu.push_back(state.players[1].name);
    };
    KeyScript keys{rig.platform};
    keys.at(5000, {' ', 0, 0});  // the title
    keys.at(50000, {'2', 0, 0});
    keys.line(answer);
    keys.at(50000, {27, 0, 0});  // Esc in the menu ends the run
    keys.end();
    rig.game.run();
    EXPECT_EQ(skipAtMenu, (std::vector<int>{0, 0}));
    EXPECT_EQ(rig.game.state().players[1].cash, 500);
    EXPECT_EQ(rig.platform.keysLeft(), 1u) << "the final cash table took no key";
  }
}

TEST(Registration, LongAndEmptyNamesAskTheSamePlayerAgain) {
  struct Case {
    const char* what;
    std::vector<std::string> typed;  // for player 1
    int beeps;
    bool message;
  };
  const Case cases[] = {
      {"8 characters are accepted", {"Bartolom"}, 0, false},
      {"9 characters", {"Bartolome", "Bo"}, 1, true},
      {"a long name after a short one", {"Massimiliano", "Al"}, 1, true},
      {"empty", {"", "Bo"}, 1, false},
      {"blanks only are empty", {"   ", "", "Bo"}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameRig rig;
    struct Pause {
      int64_t micros;
      std::string row21;
      int foreground, background;
    };
    std::vector<Pause> pauses;
    // What row 21 showed while the program paused.
    rig.platform.onSleep = [&](int64_t micros) {
      pauses.push_back({micros, rig.text(21, 18, 44), rig.foreground(21, 18), rig.background(21, 18)});
    };
    KeyScript keys{rig.platform};
    keys.line("2");
    for (const std::string& name : c.typed) {
      keys.line(name);
      if (name.size() > 8) keys.atMicros += 3'000'000;  // the next keys come after the pause
    }
    keys.line("Zoe");
    keys.end();
    rig.game.registerPlayers();
    EXPECT_EQ(rig.beeps(), c.beeps);
    if (c.message) {
      ASSERT_EQ(pauses.size(), 1u);
      EXPECT_EQ(pauses[0].micros, 5400 * console::Host::kMicrosPerCountStep);
      EXPECT_EQ(pauses[0].row21, kLongNameMessage);
      EXPECT_EQ(pauses[0].foreground, 14);
      EXPECT_EQ(pauses[0].background, 4);
    } else {
      EXPECT_TRUE(pauses.empty());
    }
    const std::string accepted = c.typed.back();
    EXPECT_EQ(rig.game.state().players[1].name, accepted);
    EXPECT_EQ(rig.game.state().players[2].name, "Zoe");
    // The same row again, the refused name's cells blanked; the message blanked in 10 on 6.
    EXPECT_EQ(trimmed(rig.row(12)), nameRow(1, accepted));
    EXPECT_EQ(trimmed(rig.row(13)), nameRow(2, "Zoe"));
    EXPECT_EQ(trimmed(rig.row(21)), "");
    EXPECT_EQ(rig.background(21, 18), 6);
    EXPECT_EQ(rig.background(21, 61), 6);
  }
}

}  // namespace

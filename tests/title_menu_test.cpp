// The title screen, the main menu with its sound switch, and the instructions.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/game_rig.h"

namespace {

using testing_support::GameRig;

uint32_t nextRandomState(uint32_t state) { return (state * 16598013u + 12820163u) & 0xFFFFFFu; }

std::string blocksAt(const GameRig& rig, int row, int first, int last) {
  std::string marks;
  for (int c = first; c <= last; ++c) marks += rig.host.frame().cell(row, c).character == 219 ? '#' : '.';
  return marks;
}

// The random numbers are seeded with the seconds that the time of day shows (rounded, so 37.7 s
// shows as 38) plus the timer, the sum formed in double.
TEST(StartUp, SeedsWithTheShownSecondsPlusTheTimer) {
  // The states worked out by hand: the timer's reading at the tick of the start time, plus the
  // seconds shown, as a double; its words w2 XOR w3 in bits 8-23 of the state, the low byte (0 at
  // start) kept.
  struct Case {
    int64_t startOfDayMicros;
    uint32_t state;
  };
  const Case cases[] = {
      {(12LL * 3600 + 37) * 1000000 + 200000, 0x61A000},        // 37 + 43237.16015625
      {(12LL * 3600 + 37) * 1000000 + 700000, 0x619000},        // 38 + 43237.66015625
      {(23LL * 3600 + 59 * 60 + 5) * 1000000, 0x542A00},        // 5 + 86344.9765625
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startOfDayMicros);
    testing_support::TestPlatform platform(c.startOfDayMicros);
    app::GameStack stack(platform);
    stack.game.startUp();
    EXPECT_EQ(stack.console.randomState(), c.state);
  }
}

TEST(TitleScreen, BlockLettersCreditsAndColours) {
  GameRig rig;
  rig.game.startUp();
  rig.platform.pressCharacter('x');
  rig.game.showTitle();
  // R A C E in columns 50-77, as drawn row by row.
  const std::vector<std::string> race = {
      "#####....####....####..#####", "#....#..#....#..#......#....", "#####...######..#......##...",
      "#..#....#....#..#......#....", "#...#...#....#...####..#####"};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(blocksAt(rig, 5 + r, 50, 77), race[static_cast<size_t>(r)]) << "row " << 5 + r;
  // Z E L T O keep to their columns: 4-9, 12-17, 20-25, 28-33, 36-40, with blanks between.
  for (int r = 5; r <= 9; ++r) {
    for (int c : {1, 2, 3, 10, 11, 18, 19, 26, 27, 34, 35, 41, 42, 43, 44, 45, 46, 47, 48, 49})
      EXPECT_NE(rig.host.frame().cell(r, c).character, 219) << r << "," << c;
    EXPECT_EQ(rig.foreground(r, 4), 9);
    EXPECT_EQ(rig.background(r, 4), 6);
  }
  EXPECT_EQ(rig.text(11, 35, 15), "Zelto Race Team");
  EXPECT_EQ(rig.foreground(11, 35), 5);
  EXPECT_EQ(rig.background(11, 35), 2);
  EXPECT_EQ(rig.text(18, 16, 29), "Scaricabile gratuitamente da ");
  EXPECT_EQ(rig.row(18).find_last_not_of(' '), 67u);  // the address ends in column 68
  for (int r : {17, 18, 19, 20}) {
    EXPECT_EQ(rig.foreground(r, 23), 11);
    EXPECT_EQ(rig.background(r, 23), 2);  // background 10 shows as green
  }
  EXPECT_EQ(rig.text(23, 27, 28), "Premi un tasto per iniziare.");
  EXPECT_EQ(rig.foreground(23, 27), 14);
  EXPECT_EQ(rig.background(23, 27), 2);
  EXPECT_EQ(rig.background(2, 40), 6);   // the rest of the screen is brown
  EXPECT_EQ(rig.background(25, 40), 0);  // row 25 is outside the cleared area
  EXPECT_EQ(rig.host.frame().border, 10);
  EXPECT_EQ(rig.console.cursorRow(), 24);
  EXPECT_EQ(rig.console.cursorColumn(), 1);
}

TEST(TitleScreen, DrawsOneRandomNumberPerPoll) {
  for (int64_t keyAfterMicros : {0, 40000}) {
    GameRig rig;
    rig.game.startUp();
    const uint32_t seeded = rig.console.randomState();
    rig.platform.press({'k', 0, 0}, keyAfterMicros);
    const int pollsBefore = rig.platform.polls;
    rig.game.showTitle();
    const int polls = rig.platform.polls - pollsBefore;
    if (keyAfterMicros == 0) {
      EXPECT_EQ(polls, 1) << "a key typed ahead ends the wait at the first poll";
    }
    uint32_t expected = seeded;
    for (int i = 0; i < polls; ++i) expected = nextRandomState(expected);
    EXPECT_EQ(rig.console.randomState(), expected) << polls << " polls";
  }
}

TEST(TitleScreen, BreakKeyBeepsAndLeavesTheScreen) {
  GameRig rig;
  rig.game.startUp();
  rig.platform.pressScan(70, platform::kCtrl);
  rig.platform.pressScan(70, platform::kCtrl | platform::kNumLock);  // Num Lock on: no match
  rig.platform.press({'k', 0, 0}, 30000);
  rig.game.showTitle();
  EXPECT_EQ(rig.beeps(), 1);
  EXPECT_EQ(rig.text(23, 27, 28), "Premi un tasto per iniziare.");
}

struct MenuRig : GameRig {
  MenuRig() {
    game.startUp();
    platform.pressCharacter('x');
    game.showTitle();
  }
  // Presses the keys one poll apart and runs the menu until it leaves.
  game::FlowState menu(const std::vector<platform::KeyEvent>& keys) {
    int64_t after = 0;
    for (const auto& key : keys) platform.press(key, after += 5000);
    return game.mainMenu();
  }
  std::string status() const { return text(23, 7, 20); }
};

TEST(MainMenu, IsDrawnExactly) {
  MenuRig rig;
  EXPECT_EQ(rig.menu({{27, 0, 0}}), game::FlowState::Exit);
  EXPECT_EQ(rig.text(5, 25, 35), " $ \x13 $  Z E L T O   R A C E  $ \x13 $ ");
  for (int c = 25; c <= 59; ++c) {
    EXPECT_EQ(rig.foreground(5, c), 10);
    EXPECT_TRUE(rig.blinking(5, c));
    EXPECT_EQ(rig.background(5, c), 4);
  }
  EXPECT_EQ(rig.text(10, 15, 6), "Premi:");
  struct Line {
    int row, column;
    std::string key, text;
  };
  for (const Line& line : {Line{14, 8, "1", "   > per le istruzioni."}, Line{16, 8, "2", "   > per giocare."},
                           Line{18, 7, "Esc", "   > per uscire."}, Line{22, 7, "S", "   > (dis)abilita il suono."}}) {
    EXPECT_EQ(rig.text(line.row, line.column, static_cast<int>(line.key.size() + line.text.size())), line.key + line.text);
    EXPECT_EQ(rig.background(line.row, line.column), 6) << "key names stand on brown";
    EXPECT_EQ(rig.background(line.row, line.column + static_cast<int>(line.key.size())), 4);
  }
  EXPECT_EQ(rig.status(), "Suono   > attivo.   ");
  EXPECT_EQ(rig.background(1, 1), 1);  // blue screen
  EXPECT_EQ(rig.background(23, 30), 1);
}

TEST(MainMenu, SoundSwitchAndIgnoredKeys) {
  struct Case {
    std::vector<platform::KeyEvent> keys;
    int soundOn;
    std::string status;
  };
  const platform::KeyEvent esc{27, 0, 0};
  const std::vector<Case> cases = {
      {{{'S', 0, 0}, esc}, 0, "Suono   > disattivo."},
      {{{'s', 0, 0}, esc}, 0, "Suono   > disattivo."},
      {{{'S', 0, 0}, {'s', 0, 0}, esc}, -1, "Suono   > attivo.   "},
      {{{'x', 0, 0}, {'Q', 0, 0}, {0, 59, 0}, {0, 72, 0}, {'3', 0, 0}, esc}, -1, "Suono   > attivo.   "},
  };
  for (const Case& c : cases) {
    MenuRig rig;
    EXPECT_EQ(rig.menu(c.keys), game::FlowState::Exit);
    EXPECT_EQ(rig.game.state().soundOn, c.soundOn);
    EXPECT_EQ(rig.status(), c.status);
    EXPECT_EQ(rig.beeps(), 0);
  }
}

TEST(MainMenu, KeysLeadingOut) {
  MenuRig rig;
  EXPECT_EQ(rig.menu({{'2', 0, 0}}), game::FlowState::Registration);
  EXPECT_EQ(rig.menu({{'1', 0, 0}}), game::FlowState::Instructions);
}

TEST(MainMenu, BreakKeyBeepsAndTheMenuGoesOn) {
  MenuRig rig;
  EXPECT_EQ(rig.menu({{0, 70, platform::kCtrl}, {27, 0, 0}}), game::FlowState::Exit);
  EXPECT_EQ(rig.beeps(), 1);
  EXPECT_EQ(rig.text(5, 25, 3), " $ ");
}

TEST(Instructions, WrapAtWordBoundariesAndReturn) {
  MenuRig rig;
  const uint32_t randomBefore = rig.console.randomState();
  ASSERT_EQ(rig.menu({{'1', 0, 0}}), game::FlowState::Instructions);
  rig.platform.press({'z', 0, 0}, 5000);
  rig.game.showInstructions();
  EXPECT_EQ(rig.console.randomState(), randomBefore) << "only the title's wait draws random numbers";
  auto trimmed = [&](int r) {
    std::string row = rig.row(r);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(rig.text(4, 17, 44), "Z E L T O    R A C E  -  I S T R U Z I O N I");
  EXPECT_EQ(rig.foreground(4, 17), 11);
  EXPECT_EQ(trimmed(8), std::string(12, ' ') + "Benvenuti alla corsa   dei  cavalli  che vi far\xA0   tremare");
  EXPECT_EQ(trimmed(9), "     fino all'ultimo !");
  EXPECT_EQ(trimmed(10), "           A questa divertente simulazione possono partecipare da  1 a 4");
  EXPECT_EQ(trimmed(11), "     giocatori.Inizialmente il capitale a vostra disposizione sar\xA0 di");
  EXPECT_EQ(trimmed(12), "     500 $.Cercate di investirli bene !");
  EXPECT_EQ(trimmed(13), "           All'inizio vorrei sapere quanti giocatori intendono parteci-");
  EXPECT_EQ(trimmed(14), "     pare e,successivamente,su che cavallo intendono puntare e quanto");
  EXPECT_EQ(trimmed(15), "     rischiano su di lui.");
  EXPECT_EQ(trimmed(16), "           Rispondete al mio quiz e poi..... armatevi di binocolo e");
  EXPECT_EQ(trimmed(17), "     seguite la corsa  !!!");
  EXPECT_EQ(trimmed(20), "        N.B.: Per interrompere il gioco premi '0' in un input numerico.");
  EXPECT_EQ(rig.foreground(20, 9), 14);
  EXPECT_EQ(rig.text(23, 27, 30), "Premi un tasto per continuare.");
  EXPECT_EQ(rig.background(23, 27), 2);
  for (int r : {1, 2, 3, 5, 6, 7, 18, 19, 21, 22, 24}) {
    EXPECT_EQ(trimmed(r), "") << "row " << r;
    EXPECT_EQ(rig.background(r, 40), 4) << "row " << r;
  }
  EXPECT_EQ(rig.foreground(10, 12), 10);
  EXPECT_EQ(rig.beeps(), 0);
  // Back in the menu: a fresh drawing and the switch unchanged.
  EXPECT_EQ(rig.menu({{27, 0, 0}}), game::FlowState::Exit);
  EXPECT_EQ(rig.text(5, 25, 3), " $ ");
  EXPECT_EQ(trimmed(8), "");
  EXPECT_EQ(rig.status(), "Suono   > attivo.   ");
}

TEST(Flow, EscInTheMenuEndsTheRun) {
  GameRig rig;
  rig.platform.pressCharacter('x');
  rig.platform.press({27, 0, 0}, 5000);
  // A run that Esc does not end fails here, instead of polling for ever on a clock that stands.
  rig.platform.onPoll = [&rig] {
    if (rig.platform.polls > 100000) throw std::runtime_error("the run went on after Esc");
  };
  EXPECT_NO_THROW(rig.game.run());
  EXPECT_LT(rig.platform.polls, 1000) << "Esc was read late";
  EXPECT_EQ(rig.text(5, 25, 3), " $ ");
  EXPECT_EQ(rig.platform.keysLeft(), 0u);
}

}  // namespace

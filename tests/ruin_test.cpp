// Ruined players: the scan that starts again after every removal, the messages and sirens, players
// moving up, and the game-over screen with its tune, frame, key drain and the end without the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_rig.h"

namespace {

using platform::SoundEvent;
using testing_support::rowText;

struct Rig : testing_support::GameRig {
  // Players 1 to n with these names and cash, each having backed horse 10 + p with a stake of p,
  // on the announcement screen of a race won by horse 1.
  void stage(const std::vector<std::pair<std::string, float>>& players, bool soundOn) {
    auto& state = game.state();
    state.soundOn = soundOn ? -1 : 0;
    seat(players);
    for (size_t i = 0; i < players.size(); ++i) {
      state.players[i + 1].horse = static_cast<float>(11 + i);
      state.players[i + 1].stake = static_cast<int16_t>(i + 1);
    }
    graphics.enter(0, 1);
    state.winner = 1;
    game.announceWinner();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> list;
    for (int p = 1; p <= 4; ++p) list.push_back(game.state().players[static_cast<size_t>(p)].name);
    return list;
  }
  std::vector<float> cash() const {
    std::vector<float> list;
    for (int p = 1; p <= 4; ++p) list.push_back(game.state().players[static_cast<size_t>(p)].cash);
    return list;
  }
};

const std::string kVerde = ",sei  al  verde   !!!!!!";
// Waits are measured on the timer, which moves in ticks of about 55 ms: one may end a tick early.
constexpr int64_t kTickMicros = 55000;

// The frequencies of the sirens of one ruined player, then the low tone.
std::vector<int> sirenFrequencies() {
  std::vector<int> list;
  for (int start : {400, 300, 200, 100})
    for (int f = start; f <= start + 50; ++f) list.push_back(f);
  list.push_back(37);
  return list;
}

TEST(RemoveRuinedPlayers, TwoRuinedByOneRaceLowerFirstThenTheOtherAfterMovingUp) {
  Rig rig;
  rig.stage({{"Alberto", 0}, {"Bea", 100}, {"Cy", 0}}, true);
  rig.platform.sounds.clear();
  // Every change of row 15 while the screen is 40 columns wide, with its time.
  std::vector<std::pair<int64_t, std::string>> row15;
  platform::Frame lastNarrow{};
  rig.platform.onPoll = [&] {
    if (rig.host.frame().width != 40) return;
    lastNarrow = rig.host.frame();
    const std::string text = rig.row(15);
    if (row15.empty() || row15.back().second != text) row15.emplace_back(rig.platform.now(), text);
  };
  const int64_t start = rig.platform.now();
  EXPECT_EQ(rig.game.removeRuinedPlayers(), game::FlowState::Bets);
  const int64_t elapsed = rig.platform.now() - start;

  const std::string first = "Alberto" + kVerde;
  const std::string second = "Cy" + kVerde;
  ASSERT_EQ(row15.size(), 2u);
  EXPECT_EQ(row15[0].second.substr(7, first.size()), first);
  // Row 15 is not cleared: the end of the longer first line stays behind the second.
  EXPECT_EQ(row15[1].second.substr(7, first.size()), second + first.substr(second.size()));
  // Each removal has its sirens (the 204 short tones before the low one) and its 5 seconds.
  EXPECT_GE(row15[1].first - row15[0].first, 6530000 - kTickMicros);
  EXPECT_GE(elapsed, 2 * (6530000 - kTickMicros));
  EXPECT_LT(elapsed, 2 * 6530000 + 200000);  // the low tone sounds on through the wait

  // The announcement and the messages stay on the 40-column screen until the width goes back to 80.
  EXPECT_EQ(rowText(lastNarrow, 13).substr(11, 23), "Ha vinto Furia d' oro  ");
  EXPECT_EQ(rowText(lastNarrow, 16).substr(11, 19), "Mi dispiace per te,");
  EXPECT_EQ(rowText(lastNarrow, 17).substr(2, 35), "ma i cavalli non sono il tuo forte.");
  EXPECT_EQ(rowText(lastNarrow, 18).substr(7, 22), "Tornatene pure a casa.");
  for (int row = 15; row <= 18; ++row) {
    EXPECT_EQ(lastNarrow.cell(row, 12).attribute, platform::makeAttribute(14, 4, false)) << "row " << row;
  }
  EXPECT_EQ(rig.host.frame().width, 80);
  EXPECT_EQ(rig.row(13), std::string(80, ' '));

  std::vector<int> expected = sirenFrequencies();
  const std::vector<int> once = expected;
  expected.insert(expected.end(), once.begin(), once.end());
  std::vector<int> heard;
  for (const SoundEvent& event : rig.platform.sounds) {
    ASSERT_EQ(event.kind, SoundEvent::Kind::Tone);
    EXPECT_EQ(event.lengthUnits, event.frequencyHz == 37 ? 528 : 3) << event.frequencyHz;
    heard.push_back(event.frequencyHz);
  }
  EXPECT_EQ(heard, expected);
  // Back to back: the low tone starts 204 short tones after the first siren tone.
  ASSERT_EQ(rig.platform.sounds.size(), 410u);
  EXPECT_EQ(rig.platform.sounds[204].atMicros - rig.platform.sounds[0].atMicros, 204 * 7500);

  // Only the names and the cash moved up; the slot left behind keeps its old values.
  const auto& state = rig.game.state();
  EXPECT_EQ(state.playerCount, 1);
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"Bea", "Cy", "Cy", ""}));
  EXPECT_EQ(rig.cash(), (std::vector<float>{100, 0, 0, 0}));
  EXPECT_EQ(state.players[1].horse, 11);
  EXPECT_EQ(state.players[1].stake, 1);
}

TEST(RemoveRuinedPlayers, WhoMovesUpAndWhatIsLeft) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, float>> players;
    game::FlowState next;
    int removals;
    std::vector<std::string> names;
    std::vector<float> cash;
  };
  const Case cases[] = {
      {"nobody ruined", {{"Ada", 5}, {"Bo", 1}}, game::FlowState::Bets, 0, {"Ada", "Bo", "", ""}, {5, 1, 0, 0}},
      {"player 2 of 3", {{"Ada", 5}, {"Bo", 0}, {"Cesare", 250}}, game::FlowState::Bets, 1,
       {"Ada", "Cesare", "Cesare", ""}, {5, 250, 250, 0}},
      {"the last of three: nothing moves", {{"Ada", 5}, {"Bo", 7}, {"Cesare", 0}}, game::FlowState::Bets, 1,
       {"Ada", "Bo", "Cesare", ""}, {5, 7, 0, 0}},
      {"1 and 2 of 4", {{"Ada", 0}, {"Bo", 0}, {"Cesare", 3}, {"Dora", 4}}, game::FlowState::Bets, 2,
       {"Cesare", "Dora", "Dora", "Dora"}, {3, 4, 4, 4}},
      {"every one of 4", {{"Ada", 0}, {"Bo", 0}, {"Cesare", 0}, {"Dora", 0}}, game::FlowState::GameOver, 4,
       {"Dora", "Dora", "Dora", "Dora"}, {0, 0, 0, 0}},
      {"the only player", {{"Ada", 0}}, game::FlowState::GameOver, 1, {"Ada", "", "", ""}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.stage(c.players, false);
    const int64_t start = rig.platform.now();
    EXPECT_EQ(rig.game.removeRuinedPlayers(), c.next);
    const int64_t elapsed = rig.platform.now() - start;
    EXPECT_EQ(rig.game.state().playerCount, static_cast<float>(c.players.size()) - static_cast<float>(c.removals));
    EXPECT_EQ(rig.names(), c.names);
    EXPECT_EQ(rig.cash(), c.cash);
    // Sound off: no sirens, but every removal still takes its 5 seconds.
    EXPECT_TRUE(rig.platform.sounds.empty());
    EXPECT_GE(elapsed, c.removals * (5000000 - kTickMicros));
    EXPECT_LT(elapsed, c.removals * 5000000 + 100000);
    // Back to 80 columns only on the way to the bets; the game-over screen still needs 40.
    EXPECT_EQ(rig.host.frame().width, c.next == game::FlowState::Bets ? 80 : 40);
  }
}

TEST(RemoveRuinedPlayers, NextBetsListTheFormerPlayer3Second) {
  Rig rig;
  rig.stage({{"Ada", 40}, {"Bo", 0}, {"Cesare", 250}}, false);
  ASSERT_EQ(rig.game.removeRuinedPlayers(), game::FlowState::Bets);
  for (const char* key : {"1\r", "2\r", "10\r", "20\r", " "})
    for (const char* k = key; *k; ++k) rig.platform.pressCharacter(static_cast<uint8_t>(*k));
  rig.game.placeBets();
  // The standings as they were before this race's stakes.
  EXPECT_EQ(rig.row(2).substr(0, 34), "Ada $ 40 " + std::string(12, ' ') + "Cesare $ 250 ");
  EXPECT_EQ(rig.cash(), (std::vector<float>{30, 230, 250, 0}));
}

// Runs the game over screen for the last player's ruin, the key presses scheduled by the test.
struct GameOverRun {
  platform::Frame complete{};       // the screen as the key wait sees it
  int64_t startMicros = 0;
  int64_t firstClearMicros = -1;    // first poll that shows the cleared screen
  int64_t firstTextMicros = -1;     // first poll that shows the frame
  bool clearedWithoutText = false;  // some poll saw the cleared screen before the texts
};

void watchGameOver(Rig& rig, GameOverRun& run) {
  rig.platform.onPoll = [&rig, &run] {
    const platform::Frame& frame = rig.host.frame();
    if (frame.width != 40 || frame.cell(1, 1).attribute != platform::makeAttribute(8, 2, false)) return;
    if (run.firstClearMicros < 0) run.firstClearMicros = rig.platform.now();
    if (frame.cell(5, 1).character == 0xC9) {
      if (run.firstTextMicros < 0) run.firstTextMicros = rig.platform.now();
      run.complete = frame;
    } else {
      run.clearedWithoutText = true;
    }
  };
}

TEST(ShowGameOver, FrameAndTextsAfterTheTuneAndAKeyOnlyAfterTheDrain) {
  Rig rig;
  rig.stage({{"Ada", 0}}, true);
  ASSERT_EQ(rig.game.removeRuinedPlayers(), game::FlowState::GameOver);
  rig.platform.sounds.clear();
  GameOverRun run;
  watchGameOver(rig, run);
  run.startMicros = rig.platform.now();
  rig.platform.press({'a', 0, 0}, 2000000);   // during the tune
  rig.platform.press({0, 59, 0}, 9000000);    // F1, long after the screen is complete
  rig.game.showGameOver();

  // The 1900-step pause, then the cleared screen, silent while the tune plays, then the texts.
  EXPECT_GE(run.firstClearMicros - run.startMicros, 950000);
  EXPECT_LT(run.firstClearMicros - run.startMicros, 1000000);
  EXPECT_TRUE(run.clearedWithoutText);
  std::vector<int> tune;
  for (const SoundEvent& event : rig.platform.sounds)
    if (event.kind == SoundEvent::Kind::Tone) tune.push_back(event.frequencyHz);
  EXPECT_EQ(tune, (std::vector<int>{1568, 1568, 1319, 1760, 1568, 1319, 1397, 1175, 1047}));
  ASSERT_FALSE(rig.platform.sounds.empty());
  const SoundEvent& last = rig.platform.sounds.back();
  EXPECT_GE(run.firstTextMicros, last.atMicros + (last.lengthUnits - 1) * 2500);
  EXPECT_GE(run.firstTextMicros - run.firstClearMicros, 3355000);

  // The key typed during the tune was thrown away; the second one ended the screen.
  EXPECT_GE(rig.platform.now() - run.startMicros, 9000000);
  EXPECT_EQ(rig.platform.keysLeft(), 0u);
  EXPECT_EQ(rig.host.keyboard().waiting(), 0u);

  const platform::Frame& f = run.complete;
  const std::string bar = "\xBA" + std::string(38, ' ') + "\xBA";
  EXPECT_EQ(rowText(f, 5), "\xC9" + std::string(38, '\xCD') + "\xBB");
  EXPECT_EQ(rowText(f, 6), bar);
  EXPECT_EQ(rowText(f, 7), "\xBA ECCEZIONALE ! SIETE TUTTI IN ROSSO !!\xBA");
  EXPECT_EQ(rowText(f, 8), bar);
  EXPECT_EQ(rowText(f, 9), "\xC8" + std::string(38, '\xCD') + "\xBC");
  EXPECT_EQ(rowText(f, 13), " Questa volta vi e' andata male , eh ?! ");
  EXPECT_EQ(rowText(f, 14), " Non vi posso dire di darvi all'ippica, ");
  EXPECT_EQ(rowText(f, 15), " e allora:DATEVI ALL'EPICA !!! " + std::string(9, ' '));
  for (int row : {1, 4, 10, 12, 16, 24}) EXPECT_EQ(rowText(f, row), std::string(40, ' ')) << "row " << row;
  const uint8_t text = platform::makeAttribute(8, 2, false);
  for (int row : {1, 5, 7, 9, 13, 14}) {
    for (int column = 1; column <= 40; ++column) ASSERT_EQ(f.cell(row, column).attribute, text) << row << "," << column;
  }
  for (int column = 1; column <= 40; ++column) {
    const bool blinking = column >= 11 && column <= 31;
    EXPECT_EQ(f.cell(15, column).attribute, blinking ? platform::makeAttribute(14, 4, true) : text) << column;
  }
  EXPECT_EQ(f.cursorRow, 16);
  EXPECT_EQ(f.cursorColumn, 1);
  EXPECT_EQ(f.cell(25, 1).attribute, 0x07);  // the clear leaves row 25 alone

  // Back to 80 columns, and the end of the game skips the final cash table.
  EXPECT_EQ(rig.host.frame().width, 80);
  EXPECT_EQ(rig.game.state().skipFinalTable, 1);
  rig.game.endGame();
  EXPECT_EQ(rig.game.state().skipFinalTable, 0);
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(rig.cash(), (std::vector<float>{500, 500, 500, 500}));
  EXPECT_EQ(rig.row(1), std::string(80, ' '));
}

TEST(ShowGameOver, SoundOffNoTuneAndTheTextsRightAfterTheClear) {
  Rig rig;
  rig.stage({{"Ada", 0}}, false);
  ASSERT_EQ(rig.game.removeRuinedPlayers(), game::FlowState::GameOver);
  GameOverRun run;
  watchGameOver(rig, run);
  run.startMicros = rig.platform.now();
  rig.platform.pressCharacter('q');        // typed ahead: thrown away
  rig.platform.press({'w', 0, 0}, 1500000);  // after the screen is complete
  rig.game.showGameOver();
  EXPECT_TRUE(rig.platform.sounds.empty());
  EXPECT_FALSE(run.clearedWithoutText);
  EXPECT_GE(run.firstTextMicros - run.startMicros, 950000);  // the 1900 steps remain
  EXPECT_GE(rig.platform.now() - run.startMicros, 1500000);
  EXPECT_EQ(rowText(run.complete, 7), "\xBA ECCEZIONALE ! SIETE TUTTI IN ROSSO !!\xBA");
  EXPECT_EQ(rig.game.state().skipFinalTable, 1);
}

}  // namespace

// Whole games through headless scripts: the three ways a game ends (0 at a stake prompt, every
// player ruined, 0 as the number of players), each back at the main menu with the players reset,
// and several games in one run carrying the sound switch and the runners over.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/script_output.h"

namespace {

using testing_support::readSourceFile;
using testing_support::runScript;
using testing_support::ScreenDump;
using testing_support::ScriptRun;

double timeOf(const ScreenDump& screen) { return std::stod(screen.header.substr(screen.header.find("t=") + 2)); }
int widthOf(const ScreenDump& screen) { return std::stoi(screen.header.substr(screen.header.find("width=") + 6)); }

// Every `state` dump of the run, as name -> value.
std::vector<std::map<std::string, std::string>> statesOf(const ScriptRun& run) {
  std::vector<std::map<std::string, std::string>> states;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("soundOn=", 0) == 0) states.emplace_back();
    const size_t equals = line.find('=');
    if (states.empty() || equals == std::string::npos || line.rfind("screen ", 0) == 0) continue;
    if (line.rfind("tone ", 0) == 0 || line.rfind("rest ", 0) == 0 || line.rfind("beep ", 0) == 0) continue;
    states.back()[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return states;
}

struct Tone {
  double t;
  int frequencyHz, units;
};
std::vector<Tone> tonesOf(const ScriptRun& run) {
  std::vector<Tone> tones;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("tone t=", 0) != 0) continue;
    Tone tone{};
    std::sscanf(line.c_str(), "tone t=%lf f=%d units=%d", &tone.t, &tone.frequencyHz, &tone.units);
    tones.push_back(tone);
  }
  return tones;
}

// The players are reset at the menu after every game: empty names, 500 in every slot, no table skip.
void expectPlayersReset(const std::map<std::string, std::string>& state) {
  for (int p = 1; p <= 4; ++p) {
    const std::string slot = "player." + std::to_string(p);
    EXPECT_EQ(state.at(slot + ".name"), "") << slot;
    EXPECT_EQ(state.at(slot + ".cash"), "500") << slot;
  }
  EXPECT_EQ(state.at("skipFinalTable"), "0");
}

void expectMenu(const ScreenDump& screen) {
  EXPECT_EQ(widthOf(screen), 80);
  EXPECT_EQ(screen.trimmed(16), "       2   > per giocare.");
}

TEST(WholeGame, ZeroPlayersGoesStraightBackToTheMenu) {
  const ScriptRun run = runScript(readSourceFile("examples/game_zero_players.zr"));
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.screens.size(), 1u);
  // Half a second after the 0 the menu is back: no final cash table came in between.
  expectMenu(run.screens[0]);
  const auto states = statesOf(run);
  ASSERT_EQ(states.size(), 1u);
  expectPlayersReset(states[0]);
  EXPECT_EQ(states[0].at("playerCount"), "0");
  EXPECT_TRUE(tonesOf(run).empty());
}

TEST(WholeGame, EveryPlayerRuinedEndsWithTheGameOverScreen) {
  const ScriptRun run = runScript(readSourceFile("examples/game_all_ruined.zr"));
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.screens.size(), 4u);
  const ScreenDump& first = run.screens[0];
  const ScreenDump& second = run.screens[1];
  EXPECT_EQ(widthOf(first), 40);
  EXPECT_EQ(first.trimmed(13), "           Ha vinto Furia d' oro");
  EXPECT_EQ(first.trimmed(15), "       Ada,sei  al  verde   !!!!!!");
  EXPECT_EQ(first.trimmed(17), "  ma i cavalli non sono il tuo forte.");
  // Bo has moved up into slot 1 and is found by the scan that starts again; Ada's longer line
  // shows behind his.
  EXPECT_EQ(second.trimmed(15), "       Bo,sei  al  verde   !!!!!!!");
  EXPECT_EQ(second.trimmed(13), "           Ha vinto Furia d' oro");
  EXPECT_GE(timeOf(second) - timeOf(first), 1.53 + 5 - 0.06);

  const ScreenDump& over = run.screens[2];
  EXPECT_EQ(widthOf(over), 40);
  EXPECT_EQ(over.trimmed(5), "╔══════════════════════════════════════╗");
  EXPECT_EQ(over.trimmed(7), "║ ECCEZIONALE ! SIETE TUTTI IN ROSSO !!║");
  EXPECT_EQ(over.trimmed(9), "╚══════════════════════════════════════╝");
  EXPECT_EQ(over.trimmed(13), " Questa volta vi e' andata male , eh ?!");
  EXPECT_EQ(over.trimmed(14), " Non vi posso dire di darvi all'ippica,");
  EXPECT_EQ(over.trimmed(15), " e allora:DATEVI ALL'EPICA !!!");
  // The key typed during the tune, 9 s after Bo's message, did not end the screen.
  EXPECT_GT(timeOf(over), timeOf(second) + 9);

  // Two sirens with their low tones, then the tune once the last player has gone.
  const auto tones = tonesOf(run);
  int lowTones = 0;
  for (const Tone& tone : tones) lowTones += tone.frequencyHz == 37 && tone.units == 528;
  EXPECT_EQ(lowTones, 2);
  std::vector<int> tune;
  for (const Tone& tone : tones)
    if (tone.t > timeOf(second) + 6.5) tune.push_back(tone.frequencyHz);
  EXPECT_EQ(tune, (std::vector<int>{1568, 1568, 1319, 1760, 1568, 1319, 1397, 1175, 1047}));

  // No final cash table: the menu follows the game-over screen at once.
  const ScreenDump& menu = run.screens[3];
  expectMenu(menu);
  EXPECT_LT(timeOf(menu) - timeOf(over), 1.5);
  const auto states = statesOf(run);
  ASSERT_EQ(states.size(), 1u);
  expectPlayersReset(states[0]);
  EXPECT_EQ(states[0].at("playerCount"), "0");
  EXPECT_EQ(states[0].at("horse.2.x"), "10");
  EXPECT_EQ(states[0].at("horse.2.prevX"), "10");
}

TEST(WholeGame, ZeroAtAStakeShowsTheFinalCashTableThenTheMenu) {
  const ScriptRun run = runScript(readSourceFile("examples/game_quit_at_stake.zr"));
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.screens.size(), 4u);
  EXPECT_EQ(run.screens[0].trimmed(13), "           Ha vinto Furia d' oro");
  // Ada won six times her 100; Bo lost his 50.
  EXPECT_EQ(run.screens[1].trimmed(2), "Ada $ 1000           Bo $ 450");

  // The cash as it stood before the bets of the race that was left.
  const ScreenDump& table = run.screens[2];
  EXPECT_EQ(table.trimmed(1), "┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐┌───┐");
  EXPECT_EQ(table.trimmed(7), "┌───┐┌───┐┌───┐┌───║     Z E L T O               C A S H     ║──┐┌───┐┌───┐┌───┐");
  EXPECT_EQ(table.trimmed(12), "└───┘└───┘└───┘└───┘└║                                     ║└───┘└───┘└───┘└───┘");
  EXPECT_EQ(table.trimmed(18), "┌───────┐              ┌──────┐");
  EXPECT_EQ(table.trimmed(19), "│ 1000$ │              │ 450$ │");
  EXPECT_EQ(table.trimmed(20), "└───────┘              └──────┘");
  EXPECT_EQ(table.trimmed(23), "Ada                    Bo");

  // Rising and falling tones for each of the two players.
  std::vector<Tone> tableTones;
  for (const Tone& tone : tonesOf(run))
    if (tone.t > timeOf(run.screens[1])) tableTones.push_back(tone);
  ASSERT_EQ(tableTones.size(), 2u * (11 + 21));
  EXPECT_EQ(tableTones[0].frequencyHz, 200);
  EXPECT_EQ(tableTones[10].frequencyHz, 400);
  EXPECT_EQ(tableTones[11].units, 15);
  EXPECT_EQ(tableTones[31].frequencyHz, 200);

  // The key after the table's wait went straight back to the menu.
  expectMenu(run.screens[3]);
  EXPECT_LT(timeOf(run.screens[3]) - timeOf(table), 0.1);
  const auto states = statesOf(run);
  ASSERT_EQ(states.size(), 1u);
  expectPlayersReset(states[0]);
  EXPECT_EQ(states[0].at("playerCount"), "2");  // kept until the next registration
}

// Three games in one run: 0 players, then with sound off every player ruined, then one player
// who leaves at the horse prompt after a race.
TEST(WholeGame, GamesOneAfterAnotherKeepTheSoundSwitchAndResetThePlayers) {
  const std::string script = R"(until "Premi un tasto per iniziare."
key space
until "per giocare"
key 2
until "Quanti giocatori"
type 0
key enter
until "per giocare"
state
key s
wait 0.1
sound
key 2
until "Quanti giocatori"
type 1
key enter
until "GIOC.  1"
type Ugo
key enter
until "Ugo,su che cavallo"
type 2
key enter
until "Ugo,quanto punti"
type 500
key enter
until "per farli partire"
key space
until "Ugo,sei  al  verde"
until "DATEVI ALL'EPICA"
wait 0.5
key space
until "per giocare"
state
key 2
until "Quanti giocatori"
type 1
key enter
until "GIOC.  1"
type Ivo
key enter
until "Ivo,su che cavallo"
type 3
key enter
until "Ivo,quanto punti"
type 100
key enter
until "per farli partire"
key space
until "LISTA CAVALLI"
state
until "Ivo,su che cavallo"
type 0
key enter
until "C A S H"
wait 5
screen
key space
until "per giocare"
state
sound
key esc
)";
  const ScriptRun run = runScript(script);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto states = statesOf(run);
  ASSERT_EQ(states.size(), 4u);
  expectPlayersReset(states[0]);
  EXPECT_EQ(states[0].at("soundOn"), "-1");
  expectPlayersReset(states[1]);
  EXPECT_EQ(states[1].at("soundOn"), "0");
  // In the bets after the third game's race the runners are back at 10.
  EXPECT_EQ(states[2].at("player.1.name"), "Ivo");
  const std::string ivoCash = states[2].at("player.1.cash");
  EXPECT_TRUE(ivoCash == "400" || ivoCash == "1000") << ivoCash;
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(states[2].at("horse." + std::to_string(k) + ".x"), "10");
    EXPECT_EQ(states[2].at("horse." + std::to_string(k) + ".prevX"), "10");
  }
  expectPlayersReset(states[3]);
  EXPECT_EQ(states[3].at("soundOn"), "0");
  // Sound off from the second game on: not one tone, neither sirens, tune nor table.
  std::vector<Tone> tones = tonesOf(run);
  EXPECT_TRUE(tones.empty()) << tones.size() << " tones, the first at " << tones.front().t;
  ASSERT_EQ(run.screens.size(), 1u);
  EXPECT_EQ(run.screens[0].trimmed(19), "│ " + ivoCash + "$ │");
  EXPECT_EQ(run.screens[0].trimmed(23), "Ivo");
}

}  // namespace

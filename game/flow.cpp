// The top-level flow: start-up, the state machine from the title to the end of every game,
// the end of a game and the answer to the break key.
#include <string>

#include "game/game.h"
#include "platform/scan_codes.h"

namespace game {

namespace {
// Drives the program as a loop over FlowState: run hands the current state to step, which does
// that state's work and returns the next one. A game cycles from Bets through the race and
// RuinCheck back to Bets until everyone is ruined. leaveGame breaks out of that cycle by throwing,
// and run turns the throw into EndGame. The steps share state_, whose skipFinalTable tells endGame
// whether to show the cash table.
constexpr uint8_t kBreakShift = platform::kCtrl;
constexpr uint8_t kBreakScanCode = platform::scan::kBreak;
}  // namespace

Game::Game(console::Console& console, console::Graphics& graphics, console::Sound& sound)
    : console_(console), graphics_(graphics), sound_(sound) {}

void Game::run() {
  FlowState state = FlowState::Start;
  while (state != FlowState::Exit) {
    try {
      state = step(state);
    } catch (const LeaveGame&) {
      state = FlowState::EndGame;
    }
    console_.host().serviceBreak();
  }
}

FlowState Game::step(FlowState state) {
  switch (state) {
    case FlowState::Start:
      startUp();
      return FlowState::Title;
    case FlowState::Title:
      showTitle();
      return FlowState::MainMenu;
    case FlowState::MainMenu:
      if (onMainMenu) onMainMenu(state_);
      return mainMenu();
    case FlowState::Instructions:
      showInstructions();
      return FlowState::MainMenu;
    case FlowState::Registration:
      registerPlayers();
      return FlowState::Bets;
    case FlowState::Bets:
      placeBets();
      return FlowState::RaceCourse;
    case FlowState::RaceCourse:
      drawCourse();
      return FlowState::Race;
    case FlowState::Race:
      runRace();
      return FlowState::Payout;
    case FlowState::Payout:
      announceWinner();
      return FlowState::RuinCheck;
    case FlowState::RuinCheck:
      return removeRuinedPlayers();
    case FlowState::GameOver:
      showGameOver();
      return FlowState::EndGame;
    case FlowState::EndGame:
      endGame();
      return FlowState::MainMenu;
    case FlowState::Exit:
      break;
  }
  return FlowState::Exit;
}

void Game::startUp() {
  state_.poseA = "dr3dl3bdl2ud3bdrdbu5bl2l2drl3dbdld2bu5ld";
  state_.poseB = "dr3dl5ud3bdbrdbllbu5l2drl3blbul2bd2br2dbdbldbrl";
  state_.soundOn = -1;
  state_.titleMark = std::string(1, '\x13');
  console_.trapBreak(kBreakShift, kBreakScanCode, [this] { breakKeyHandler(); });
  const std::string clock = console_.timeOfDay();
  // The last two characters of the clock text are the seconds: a text ending in 37 gives 37, and
  // the timer is added to that for the seed.
  const double seconds = std::stod(clock.substr(clock.size() - 2));
  console_.randomize(seconds + static_cast<double>(console_.timer()));
  for (Horse& horse : state_.horses) horse.x = 10;
  for (int p = 1; p <= 4; ++p) state_.players[p].cash = 500;
  console_.textMode(0, 0);
  console_.setWidth(80);
  console_.hideKeyBar();
  console_.setColor(9, 6, 10);
  console_.clear();
}

void Game::leaveGame() { throw LeaveGame{}; }

void Game::endGame() {
  // Set when a 0 is typed as the number of players, and by showGameOver. A 0 during the bets finds
  // it clear, so the table appears. Clearing it here keeps it from hiding the next game's table.
  if (state_.skipFinalTable == 1) {
    state_.skipFinalTable = 0;
  } else {
    showFinalTable();
  }
  // The reset has to follow the table, which still reads these names and amounts.
  for (int p = 1; p <= 4; ++p) {
    state_.players[p].name.clear();
    state_.players[p].cash = 500;
  }
}

void Game::breakKeyHandler() { console_.beep(); }

}  // namespace game

#pragma once
// The game: its state, the top-level flow and one routine per step of it. Each screen's routines
// are defined in a file of their own.
#include <array>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/graphics.h"
#include "console/sound.h"
#include "game/game_state.h"

namespace game {

extern const std::array<std::string, 5> HORSE_NAMES;  // numbered 1 to 5 as HORSE_NAMES[n - 1]
extern const std::array<std::string, 6> FINISH_LETTERS;

// Thrown to abandon the game in progress; the flow loop catches it and runs endGame.
struct LeaveGame {};

// Working values of the final cash table, shared with drawAmountBox.
struct FinalTableWork {
  std::string amountText;
  int amountLength = 0;
  int boxRow = 0;
  int boxColumn = 0;
};

class Game {
 public:
  Game(console::Console& console, console::Graphics& graphics, console::Sound& sound);

  // Runs the whole program from start-up to Esc in the main menu. console::ProgramEnd passes through.
  void run();

  GameState& state() { return state_; }
  const GameState& state() const { return state_; }
  // The state as name=value lines, for the headless `state` command.
  std::string stateText() const;
  // Called each time the main menu is entered (for tests of the invariants).
  std::function<void(const GameState&)> onMainMenu;

  // Game state and flow.
  void startUp();
  void endGame();
  void breakKeyHandler();
  [[noreturn]] void leaveGame();  // abandons every step in progress and ends the game

  // Title, menu and instructions.
  void showTitle();
  FlowState mainMenu();
  void drawMainMenu();
  void showInstructions();

  // Players and betting.
  void checkNumericEntry();
  void registerPlayers();
  void placeBets();

  // The race.
  void drawCourse();
  void drawRunners();
  void runRace();

  // Settlement.
  void announceWinner();
  FlowState removeRuinedPlayers();  // Bets, or GameOver when the last player is gone
  void eliminatePlayer(int player);
  void showGameOver();
  void showFinalTable();
  void drawAmountBox();

 private:
  FlowState step(FlowState state);
  // A horse figure in `colour` ("c" and the colour, then the pose), read once and then replayed on
  // every frame; kept for the last few poses and colours asked for. The figure stays valid through
  // the next call as well.
  const console::TurtleFigure& poseFigure(int colour, const std::string& pose);

  console::Console& console_;
  console::Graphics& graphics_;
  console::Sound& sound_;
  GameState state_{};
  FinalTableWork table_{};
  struct PreparedPose {
    int colour = -1;
    std::string pose;
    console::TurtleFigure figure;
  };
  std::array<PreparedPose, 4> poseFigures_{};
  size_t nextPoseFigure_ = 0;  // the entry a new pose replaces
  size_t lastPoseFigure_ = poseFigures_.size();  // the entry handed out last (none yet)
};

}  // namespace game

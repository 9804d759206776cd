#pragma once
// The one record of the game's state. Player slots are numbered 1 to 4 (slot 0 is unused);
// runners 0 to 4 are shown to the players as horses 1 to 5.
// Counts, amounts and positions are singles and the flags the numbers -1 (on) and 0 (off), as the
// game's rules compute with them: the cash and the horses' moves round as singles do, and the state
// dump shows each value as that number.
#include <array>
#include <cstdint>
#include <string>

namespace game {

struct Player {
  std::string name;       // 1 to 8 characters once registered
  float cash = 0;         // whole dollars
  std::string horseText;  // the horse number as typed
  float horse = 0;        // 1 to 5 once accepted
  std::string horseName;  // HORSE_NAMES entry of the chosen horse
  std::string stakeText;  // the stake as typed
  int16_t stake = 0;
};

struct Horse {
  float x = 0;      // where the figure is drawn
  float prevX = 0;  // x before the last move
};

struct GameState {
  std::array<Player, 5> players{};  // slots 1 to 4
  float playerCount = 0;
  std::array<Horse, 5> horses{};
  int soundOn = 0;  // -1 on, 0 off
  int winner = 0;   // 1 to 5, or 6 while no winner has been found
  int finishSeen = 0;
  std::string currentPose;
  std::string erasePose;
  std::string answerText;
  int entryRejected = 0;
  int entryLength = 0;
  int skipFinalTable = 0;
  std::string poseA;
  std::string poseB;
  std::string titleMark;
};

enum class FlowState {
  Start,
  Title,
  MainMenu,
  Instructions,
  Registration,
  Bets,
  RaceCourse,
  Race,
  Payout,
  RuinCheck,
  GameOver,
  EndGame,
  Exit
};

}  // namespace game

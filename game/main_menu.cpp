// The main menu: the options, the sound switch and its status line, written again on every pass
// of its wait for a key.
#include <string>

#include "game/game.h"

namespace game {

// Paints the menu once, then polls the keyboard until a key chooses the next FlowState.
// drawMainMenu writes the fixed part, and mainMenu rewrites only the sound line on row 23 while it
// waits. The sound switch lives in state_.soundOn, which the race and the closing screens read
// before they play anything.
void Game::drawMainMenu() {
  console_.setColor(std::nullopt, 9);
  console_.clear();
  console_.setColor(26, 4);
  console_.locate(5, 25);
  console_.write(" $ ");
  console_.write(state_.titleMark);
  console_.write(" $  Z E L T O   R A C E  $ ");
  console_.write(state_.titleMark);
  console_.writeLine(" $ ");
  console_.setColor(10, 4);
  console_.locate(10, 15);
  console_.writeLine("Premi:");
  struct Option {
    int row, column;
    const char* key;
    const char* text;
  };
  static constexpr Option kOptions[] = {{14, 8, "1", "   > per le istruzioni."},
                                        {16, 8, "2", "   > per giocare."},
                                        {18, 7, "Esc", "   > per uscire."},
                                        {22, 7, "S", "   > (dis)abilita il suono."}};
  for (const Option& option : kOptions) {
    console_.setColor(10, 14);
    console_.locate(option.row, option.column);
    console_.write(option.key);
    console_.setColor(10, 4);
    console_.writeLine(option.text);
  }
}

FlowState Game::mainMenu() {
  drawMainMenu();
  for (;;) {
    const std::string key = console_.waitKeyPass();
    console_.setColor(10, 14);
    console_.locate(23, 7);
    console_.write("Suono");
    console_.setColor(10, 4);
    // Both texts are 15 characters long, so the shorter word fully covers the longer one.
    console_.writeLine(state_.soundOn == -1 ? "   > attivo.   " : "   > disattivo.");
    // The status line above is already written, so the new setting shows on the next pass.
    if (key == "S" || key == "s") state_.soundOn = state_.soundOn == -1 ? 0 : -1;
    if (key == "\x1B") return FlowState::Exit;
    if (key == "1") {
      // showInstructions clears the screen before it sets a colour, so it starts with this one.
      console_.setColor(11);
      return FlowState::Instructions;
    }
    if (key == "2") return FlowState::Registration;
  }
}

}  // namespace game

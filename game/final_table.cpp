// The final cash table shown when a game is left during the bets: the tiled screen, the banner,
// each player's amount rising in the banner and moving down above the name, then a key or a
// time-out.
#include <string>

#include "game/game.h"

namespace game {

namespace {
constexpr const char* kTileTop = "\xDA\xC4\xC4\xC4\xBF";
constexpr const char* kTileBottom = "\xC0\xC4\xC4\xC4\xD9";
constexpr int kTilesPerRow = 16;
constexpr int kTileRows = 8;
constexpr const char* kEsc = "\x1B";
constexpr int kBannerFieldWidth = 37;
constexpr int kColumnStride = 23;
constexpr int kPresentationSteps = 300;
constexpr float kRisingTicks = 0.1f;
constexpr float kFallingTicks = 0.7f;
constexpr double kTableSeconds = 3;
constexpr int kKeyWaitSteps = 10000;
}  // namespace

void Game::showFinalTable() {
  console_.setColor(15, 0, 11);
  console_.clear();
  console_.setColor(std::nullopt, 4);
  for (int tileRow = 0; tileRow < kTileRows; ++tileRow) {
    for (int i = 0; i < kTilesPerRow; ++i) console_.write(kTileTop);
    // Any other key is lost here; Esc cuts the table short.
    if (console_.inkey() == kEsc) return;
    for (int i = 0; i < kTilesPerRow; ++i) console_.write(kTileBottom);
  }

  console_.setColor(14, 10);
  console_.locate(6, 20);
  console_.writeLine("\xC9" + std::string(41, '\xCD') + "\xBB");
  console_.locate(7, 20);
  console_.writeLine("\xBA     Z E L T O               C A S H     \xBA");
  console_.locate(8, 20);
  console_.writeLine("\xC8\xCD\xCB" + std::string(37, '\xCD') + "\xCB\xCD\xBC");
  for (int row = 9; row <= 13; ++row) {
    console_.locate(row, 22);
    console_.write("\xBA");
    console_.setColor(std::nullopt, 0);
    console_.spaces(kBannerFieldWidth);
    console_.setColor(std::nullopt, 10);
    console_.writeLine("\xBA");
  }

  const int count = static_cast<int>(state_.playerCount);
  for (int p = 1; p <= count; ++p) {
    const Player& player = state_.players[static_cast<size_t>(p)];
    const int column = (p - 1) * kColumnStride + 1;
    console_.setColor(7, 0);
    console_.locate(23, column);
    console_.writeLine(player.name);

    table_.amountText = console::Console::numberText(player.cash) + "$";
    table_.amountLength = static_cast<int>(table_.amountText.size());
    table_.boxRow = 10;
    table_.boxColumn = 40 - table_.amountLength;  // every box in the banner ends at column 42
    console_.setColor(0, 2);
    drawAmountBox();
    console_.host().countSteps(kPresentationSteps);
    if (state_.soundOn == -1)
      for (int frequencyHz = 200; frequencyHz <= 400; frequencyHz += 20) sound_.tone(frequencyHz, kRisingTicks);

    console_.setColor(7, 0);
    for (int k = 0; k <= 2; ++k) {
      console_.locate(table_.boxRow + k, table_.boxColumn);
      console_.spaces(table_.amountLength + 3);
    }
    console_.host().countSteps(kPresentationSteps);

    table_.boxRow = 18;
    table_.boxColumn = column;
    console_.setColor(0, 2);
    drawAmountBox();
    if (state_.soundOn == -1)
      for (int frequencyHz = 400; frequencyHz >= 200; frequencyHz -= 10) sound_.tone(frequencyHz, kFallingTicks);
  }

  console_.waitSeconds(kTableSeconds);
  while (!console_.inkey().empty()) {
  }
  // The wait lasts as long as its counting loop of kKeyWaitSteps steps on every backend: the
  // steps are paced by the clock, each pass polls the keyboard once, and a key ends it at once.
  console::Host& host = console_.host();
  console_.waitKeyUntil(host.now() + kKeyWaitSteps * console::Host::kMicrosPerCountStep);
}

void Game::drawAmountBox() {
  const int length = table_.amountLength;
  console_.locate(table_.boxRow, table_.boxColumn);
  console_.write("\xDA");
  for (int i = 0; i < length + 1; ++i) console_.write("\xC4");
  console_.writeLine("\xBF");
  console_.locate(table_.boxRow + 1, table_.boxColumn);
  console_.write("\xB3");
  console_.write(table_.amountText);
  console_.writeLine(" \xB3");
  console_.locate(table_.boxRow + 2, table_.boxColumn);
  console_.write("\xC0");
  for (int i = 0; i < length + 1; ++i) console_.write("\xC4");
  console_.writeLine("\xD9");
}

}  // namespace game

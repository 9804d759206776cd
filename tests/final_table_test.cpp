// The final cash table: tiles with their eight Esc tests, the banner, each player's amount box in
// the banner and then above the name (wrapping when it is too wide for the last column), the tones,
// the 3-second wait, the drain and the key wait with its time-out.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/game_rig.h"

namespace {

using platform::makeAttribute;
using platform::SoundEvent;

struct Rig : testing_support::GameRig {
  // The 80-column screen of the bets, with these players in the game.
  void stage(const std::vector<std::pair<std::string, float>>& players, bool soundOn) {
    game.state().soundOn = soundOn ? -1 : 0;
    seat(players);
    console.setColor(14, 1);
    console.clear();
    console.writeLine("the bets");
  }
};

const std::string kTop = "\xDA\xC4\xC4\xC4\xBF";
const std::string kBottom = "\xC0\xC4\xC4\xC4\xD9";
std::string repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}
const std::string kTopRow = repeat(kTop, 16);
const std::string kBottomRow = repeat(kBottom, 16);
const std::string kBlankRow(80, ' ');
std::string tileRow(int row) { return row % 2 == 1 ? kTopRow : kBottomRow; }
std::string dashes(int count) { return std::string(static_cast<size_t>(count), '\xC4'); }

// Writes `text` into `row` from `column` (1-based).
void put(std::string& row, int column, const std::string& text) { row.replace(static_cast<size_t>(column - 1), text.size(), text); }

// The tiles with the banner over them and its empty black field: rows 1 to 16 of every complete table.
std::vector<std::string> tilesAndBanner() {
  std::vector<std::string> rows(17);
  for (int r = 1; r <= 16; ++r) rows[static_cast<size_t>(r)] = tileRow(r);
  put(rows[6], 20, "\xC9" + std::string(41, '\xCD') + "\xBB");
  put(rows[7], 20, "\xBA     Z E L T O               C A S H     \xBA");
  put(rows[8], 20, "\xC8\xCD\xCB" + std::string(37, '\xCD') + "\xCB\xCD\xBC");
  for (int r = 9; r <= 13; ++r) put(rows[static_cast<size_t>(r)], 22, "\xBA" + std::string(37, ' ') + "\xBA");
  return rows;
}

void expectTilesAndBanner(const Rig& rig) {
  const auto rows = tilesAndBanner();
  for (int r = 1; r <= 16; ++r) EXPECT_EQ(rig.row(r), rows[static_cast<size_t>(r)]) << "row " << r;
  // Tiles white on red; the banner yellow on green; the field black.
  EXPECT_EQ(rig.attribute(1, 1), makeAttribute(15, 4, false));
  EXPECT_EQ(rig.attribute(16, 80), makeAttribute(15, 4, false));
  EXPECT_EQ(rig.attribute(6, 19), makeAttribute(15, 4, false));
  EXPECT_EQ(rig.attribute(9, 21), makeAttribute(15, 4, false));
  for (int c = 20; c <= 62; ++c) EXPECT_EQ(rig.attribute(7, c), makeAttribute(14, 2, false)) << c;
  for (int r = 9; r <= 13; ++r) {
    EXPECT_EQ(rig.attribute(r, 22), makeAttribute(14, 2, false)) << r;
    EXPECT_EQ(rig.attribute(r, 60), makeAttribute(14, 2, false)) << r;
    for (int c = 23; c <= 59; ++c) ASSERT_EQ((rig.attribute(r, c) >> 4) & 7, 0) << r << "," << c;
  }
}

// Each amount box as it stood in the banner: the first poll that showed it, by its middle row.
struct BannerBoxes {
  std::map<std::string, std::vector<std::string>> byAmount;  // rows 10 to 12, columns 23 to 59
};
void watchBanner(Rig& rig, BannerBoxes& boxes) {
  rig.platform.onPoll = [&rig, &boxes] {
    const std::string middle = rig.row(11).substr(22, 37);
    if (middle.find('$') == std::string::npos || boxes.byAmount.count(middle)) return;
    boxes.byAmount[middle] = {rig.row(10).substr(22, 37), middle, rig.row(12).substr(22, 37)};
  };
}

// Shows the table with a key typed 6 s in, noting the banner's boxes; returns how long it took.
int64_t showWithKeyAfter6Seconds(Rig& rig, BannerBoxes& banner) {
  watchBanner(rig, banner);
  rig.platform.press({'k', 0, 0}, 6000000);
  const int64_t start = rig.platform.now();
  rig.game.showFinalTable();
  return rig.platform.now() - start;
}

TEST(ShowFinalTable, OnePlayerOnlyTheFirstColumnWithRisingAndFallingTones) {
  Rig rig;
  rig.stage({{"Ugo", 500}}, true);
  BannerBoxes banner;
  const int64_t elapsed = showWithKeyAfter6Seconds(rig, banner);

  expectTilesAndBanner(rig);
  EXPECT_EQ(rig.host.frame().border, 11);
  std::string row18 = kBlankRow, row19 = kBlankRow, row20 = kBlankRow, row23 = kBlankRow;
  put(row18, 1, "\xDA" + dashes(6) + "\xBF");
  put(row19, 1, "\xB3 500$ \xB3");
  put(row20, 1, "\xC0" + dashes(6) + "\xD9");
  put(row23, 1, "Ugo");
  EXPECT_EQ(rig.row(17), kBlankRow);
  EXPECT_EQ(rig.row(18), row18);
  EXPECT_EQ(rig.row(19), row19);
  EXPECT_EQ(rig.row(20), row20);
  EXPECT_EQ(rig.row(21), kBlankRow);
  EXPECT_EQ(rig.row(22), kBlankRow);
  EXPECT_EQ(rig.row(23), row23);
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(rig.attribute(19, c), makeAttribute(0, 2, false)) << c;
  EXPECT_EQ(rig.attribute(23, 1), makeAttribute(7, 0, false));
  EXPECT_EQ(rig.attribute(19, 9), makeAttribute(15, 0, false));  // the clear's colours

  // In the banner the box ended at column 42, and it was blanked before moving down.
  ASSERT_EQ(banner.byAmount.size(), 1u);
  const auto& box = banner.byAmount.begin()->second;
  EXPECT_EQ(box[0], std::string(12, ' ') + "\xDA" + dashes(6) + "\xBF" + std::string(17, ' '));
  EXPECT_EQ(box[1], std::string(12, ' ') + "\xB3 500$ \xB3" + std::string(17, ' '));
  EXPECT_EQ(box[2], std::string(12, ' ') + "\xC0" + dashes(6) + "\xD9" + std::string(17, ' '));

  std::vector<std::pair<int, int>> tones;
  for (const SoundEvent& event : rig.platform.sounds) tones.emplace_back(event.frequencyHz, event.lengthUnits);
  std::vector<std::pair<int, int>> expected;
  for (int f = 200; f <= 400; f += 20) expected.emplace_back(f, 2);
  for (int f = 400; f >= 200; f -= 10) expected.emplace_back(f, 15);
  EXPECT_EQ(tones, expected);
  // The key after the 3-second wait ended the table at once.
  EXPECT_GE(elapsed, 6000000);
  EXPECT_LT(elapsed, 6050000);
}

TEST(ShowFinalTable, FourPlayersInTheirColumnsAndAWideLastBoxWraps) {
  struct Put {
    int row, column;
    std::string text;
  };
  struct Case {
    float cash4;
    std::string amount4;
    std::vector<Put> box4;  // what player 4's box leaves on rows 18 to 21, in the order written
  };
  // Player 4's box is wider than the 11 columns from column 70: each text that does not fit on the
  // rest of the row goes to the start of the next one, over player 1's box.
  const Case cases[] = {
      {1500000, " 1500000$",
       {{18, 70, "\xDA" + dashes(10)}, {19, 1, "\xBF"}, {19, 70, "\xB3 1500000$"}, {20, 1, " \xB3"},
        {20, 70, "\xC0" + dashes(10)}, {21, 1, "\xD9"}}},
      // The dashes go one at a time, so they wrap where the row ends; the amount goes as a whole.
      {23328000, " 2.3328E+07$",
       {{18, 70, "\xDA" + dashes(10)}, {19, 1, dashes(3) + "\xBF"}, {19, 70, "\xB3"}, {20, 1, " 2.3328E+07$ \xB3"},
        {20, 70, "\xC0" + dashes(10)}, {21, 1, dashes(3) + "\xD9"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount4);
    Rig rig;
    rig.stage({{"Anna", 500}, {"Bruno", 0}, {"Carla", 12345}, {"Dario", c.cash4}}, false);
    BannerBoxes banner;
    const int64_t elapsed = showWithKeyAfter6Seconds(rig, banner);

    expectTilesAndBanner(rig);
    std::vector<std::string> rows(26, kBlankRow);
    put(rows[18], 1, "\xDA" + dashes(6) + "\xBF");
    put(rows[19], 1, "\xB3 500$ \xB3");
    put(rows[20], 1, "\xC0" + dashes(6) + "\xD9");
    put(rows[18], 24, "\xDA" + dashes(4) + "\xBF");
    put(rows[19], 24, "\xB3 0$ \xB3");
    put(rows[20], 24, "\xC0" + dashes(4) + "\xD9");
    put(rows[18], 47, "\xDA" + dashes(8) + "\xBF");
    put(rows[19], 47, "\xB3 12345$ \xB3");
    put(rows[20], 47, "\xC0" + dashes(8) + "\xD9");
    for (const Put& part : c.box4) put(rows[static_cast<size_t>(part.row)], part.column, part.text);
    put(rows[23], 1, "Anna");
    put(rows[23], 24, "Bruno");
    put(rows[23], 47, "Carla");
    put(rows[23], 70, "Dario");
    for (int r = 17; r <= 25; ++r) EXPECT_EQ(rig.row(r), rows[static_cast<size_t>(r)]) << "row " << r;
    EXPECT_EQ(rig.attribute(21, 1), makeAttribute(0, 2, false));
    EXPECT_EQ(rig.attribute(20, 2), makeAttribute(0, 2, false));
    EXPECT_EQ(rig.attribute(23, 70), makeAttribute(7, 0, false));

    // Every box in the banner ends at column 42, whatever its width.
    ASSERT_EQ(banner.byAmount.size(), 4u);
    for (const std::string& amount : {std::string(" 500$"), std::string(" 0$"), std::string(" 12345$"), c.amount4}) {
      const int length = static_cast<int>(amount.size());
      const std::string before(static_cast<size_t>(40 - length - 23), ' ');
      const std::string after(17, ' ');
      const std::string middle = before + "\xB3" + amount + " \xB3" + after;
      ASSERT_EQ(banner.byAmount.count(middle), 1u) << amount;
      const auto& box = banner.byAmount.at(middle);
      EXPECT_EQ(box[0], before + "\xDA" + dashes(length + 1) + "\xBF" + after) << amount;
      EXPECT_EQ(box[2], before + "\xC0" + dashes(length + 1) + "\xD9" + after) << amount;
    }

    // Sound off: no tones; the key after the pauses ended the table at once.
    EXPECT_TRUE(rig.platform.sounds.empty());
    EXPECT_GE(elapsed, 6000000);
    EXPECT_LT(elapsed, 6050000);
  }
}

TEST(ShowFinalTable, SoundOffKeepsEveryPause) {
  // Four presentations of two 300-step pauses each, then the 3-second wait, before the key wait.
  Rig rig;
  rig.stage({{"Anna", 1}, {"Bruno", 2}, {"Carla", 3}, {"Dario", 4}}, false);
  int64_t keyWaitFrom = -1;  // the first poll after the last box has moved down
  rig.platform.onPoll = [&] {
    if (keyWaitFrom < 0 && rig.host.frame().cell(18, 70).character == 0xDA) keyWaitFrom = rig.platform.now();
  };
  const int64_t start = rig.platform.now();
  rig.platform.press({'k', 0, 0}, 30000000);
  rig.game.showFinalTable();
  EXPECT_TRUE(rig.platform.sounds.empty());
  EXPECT_GE(keyWaitFrom - start, 4 * 600 * 500);
  EXPECT_GE(rig.platform.now() - start, 4 * 600 * 500 + 3000000 - 55000);
}

TEST(ShowFinalTable, EscTypedAheadCutsTheTilingShort) {
  struct Case {
    const char* what;
    std::vector<platform::KeyEvent> keys;
    int rowsDrawn;  // rows of tiles: tops on odd rows, bottoms on even ones
    size_t keysLeft;
  };
  const platform::KeyEvent esc{27, 0, 0};
  const Case cases[] = {
      {"Esc alone", {esc}, 1, 0},
      {"another key, then Esc", {{'a', 0, 0}, esc}, 3, 0},
      {"a function key and a letter, then Esc", {{0, 59, 0}, {'b', 0, 0}, esc}, 5, 0},
      {"a key without a character is not Esc", {{0, 27, 0}, esc}, 3, 0},
      {"Esc, then more keys that wait", {esc, {'z', 0, 0}, {'y', 0, 0}}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.stage({{"Ugo", 500}, {"Ivo", 20}}, true);
    for (const platform::KeyEvent& key : c.keys) rig.platform.press(key);
    const int64_t start = rig.platform.now();
    rig.game.showFinalTable();
    EXPECT_LT(rig.platform.now() - start, 100000);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(rig.row(r), r <= c.rowsDrawn ? tileRow(r) : kBlankRow) << "row " << r;
    EXPECT_TRUE(rig.platform.sounds.empty());
    EXPECT_EQ(rig.host.keyboard().waiting(), c.keysLeft);
    EXPECT_EQ(rig.game.state().players[1].cash, 500);  // the table writes nothing of the game
  }
}

TEST(ShowFinalTable, KeysBeforeTheEndAreDrainedAndWithoutAKeyItTimesOut) {
  Rig rig;
  rig.stage({{"Ugo", 500}}, false);
  rig.platform.press({'a', 0, 0}, 200000);    // during the presentation
  rig.platform.press({0, 60, 0}, 2000000);    // during the 3-second wait
  const int64_t start = rig.platform.now();
  rig.game.showFinalTable();
  const int64_t elapsed = rig.platform.now() - start;
  EXPECT_EQ(rig.host.keyboard().waiting(), 0u);
  // The 3-second wait, then at least the 10000 steps of 0.5 ms.
  EXPECT_GE(elapsed, 3000000 - 55000 + 300000 + 5000000);
  EXPECT_LT(elapsed, 3000000 + 300000 + 5000000 + 200000);
  EXPECT_EQ(rig.row(23).substr(0, 3), "Ugo");
}

}  // namespace

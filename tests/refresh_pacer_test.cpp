// When a real-time display shows the display memory: the pace of changes, the phase turns and the
// rows they change, and the deadline a backend waits for.
#include <gtest/gtest.h>

#include <optional>

#include "platform/platform.h"
#include "platform/shared/refresh/refresh_pacer.h"

namespace {

using platform::refresh::RefreshPacer;
using platform::refresh::Update;

constexpr int64_t kPeriod = 16000;

TEST(RefreshPacer, AChangeIsShownWholeAtMostOnceAPeriod) {
  platform::Frame frame;
  RefreshPacer pacer;
  EXPECT_EQ(pacer.take(0, kPeriod), std::nullopt) << "nothing presented yet";
  EXPECT_EQ(pacer.microsUntilDue(0, kPeriod), platform::Wait::kNever);

  pacer.present(frame);
  const std::optional<Update> first = pacer.take(1000, kPeriod);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, Update::Kind::Whole);
  EXPECT_EQ(pacer.take(2000, kPeriod), std::nullopt) << "nothing changed since";

  // The next change waits for the rest of the period, then shows.
  pacer.present(frame);
  EXPECT_EQ(pacer.microsUntilDue(5000, kPeriod), 12000);
  EXPECT_EQ(pacer.take(5000, kPeriod), std::nullopt);
  ASSERT_TRUE(pacer.take(17000, kPeriod));
  // A screen without blinking cells or a cursor has nothing more to show by itself.
  EXPECT_EQ(pacer.microsUntilDue(17000, kPeriod), platform::Wait::kNever);
  // A lost picture is drawn again at the pace too, with nothing of the display memory to compose.
  EXPECT_EQ(pacer.take(20000, kPeriod, true), std::nullopt);
  const std::optional<Update> redraw = pacer.take(33000, kPeriod, true);
  ASSERT_TRUE(redraw);
  EXPECT_EQ(redraw->kind, Update::Kind::Nothing);
}

TEST(RefreshPacer, PhaseTurnsGiveTheRowsTheyChangeWithTheirPhases) {
  platform::Frame frame;
  frame.cell(3, 10).attribute = platform::makeAttribute(7, 0, true);
  frame.cell(7, 1).attribute = platform::makeAttribute(4, 1, true);
  RefreshPacer pacer;
  pacer.present(frame);
  const std::optional<Update> shown = pacer.take(0, kPeriod);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->blinkVisible);
  // The blink turns every 250 ms: the deadline is the turn, and then rows 3 to 7 change.
  EXPECT_EQ(pacer.microsUntilDue(100000, kPeriod), 150000);
  EXPECT_EQ(pacer.take(249999, kPeriod), std::nullopt);
  const std::optional<Update> turn = pacer.take(250000, kPeriod);
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->kind, Update::Kind::Rows);
  EXPECT_FALSE(turn->blinkVisible);
  EXPECT_EQ(turn->rows.first, 3);
  EXPECT_EQ(turn->rows.last, 7);

  // A visible cursor turns twice as often, and only its row changes at a turn of its own.
  frame.cursorVisible = true;
  frame.cursorRow = 12;
  pacer.present(frame);
  EXPECT_EQ(pacer.take(260000, kPeriod), std::nullopt) << "within the period of the turn just shown";
  ASSERT_TRUE(pacer.take(270000, kPeriod));
  EXPECT_EQ(pacer.microsUntilDue(270000, kPeriod), 105000);
  const std::optional<Update> cursorTurn = pacer.take(375000, kPeriod);
  ASSERT_TRUE(cursorTurn);
  EXPECT_EQ(cursorTurn->kind, Update::Kind::Rows);
  EXPECT_EQ(cursorTurn->rows.first, 12);
  EXPECT_EQ(cursorTurn->rows.last, 12);

  // The graphics screen is composed whole at a turn.
  frame.mode = platform::ScreenMode::Graphics;
  pacer.present(frame);
  ASSERT_TRUE(pacer.take(400000, kPeriod));
  const std::optional<Update> graphicsTurn = pacer.take(500000, kPeriod);
  ASSERT_TRUE(graphicsTurn);
  EXPECT_EQ(graphicsTurn->kind, Update::Kind::Whole);
}

TEST(RefreshPacer, AWaitsPassChangedTheScreenOnlyWhenItsContentDiffers) {
  platform::Frame frame;
  RefreshPacer pacer;
  EXPECT_FALSE(pacer.changedSinceWait()) << "nothing presented yet";

  frame.cell(5, 25).character = 'Z';
  pacer.present(frame);
  EXPECT_TRUE(pacer.changedSinceWait()) << "a new screen";
  EXPECT_FALSE(pacer.changedSinceWait()) << "asked again with no present between";

  pacer.present(frame);  // the same text written again, as the main menu does on every pass
  EXPECT_FALSE(pacer.changedSinceWait());

  frame.cell(23, 7).character = 'S';
  pacer.present(frame);
  ASSERT_TRUE(pacer.take(0, kPeriod));  // shown already: only what changed since the wait counts
  EXPECT_TRUE(pacer.changedSinceWait());

  frame.cursorColumn = 12;  // the cursor alone moved
  pacer.present(frame);
  EXPECT_TRUE(pacer.changedSinceWait());
}

}  // namespace

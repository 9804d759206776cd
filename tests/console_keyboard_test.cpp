// The keyboard poll, the 15-key buffer, the break trap and the bell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "tests/support/test_platform.h"

namespace {

constexpr uint8_t kBreakScan = 70;

struct KeyboardTest : ::testing::Test {
  testing_support::TestPlatform platform;
  console::Host host{platform};
  console::Console console{host};
  int handlerRuns = 0;

  void trapCtrlBreak() {
    console.trapBreak(platform::kCtrl, kBreakScan, [this] { ++handlerRuns; });
  }
  std::string drain() {
    std::string all;
    for (std::string key = console.inkey(); !key.empty(); key = console.inkey()) all += key + "|";
    return all;
  }
};

TEST_F(KeyboardTest, InkeyGivesOneCharacterOrCodeZeroAndTheScanCode) {
  struct Case {
    platform::KeyEvent key;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{'a', 30, 0}, "a"},
      {{13, 28, 0}, "\r"},
      {{27, 1, 0}, "\x1B"},
      {{8, 14, 0}, "\b"},
      {{9, 15, 0}, "\t"},
      {{1, 30, platform::kCtrl}, "\x01"},
      {{0xA0, 0, 0}, "\xA0"},
      {{0, 59, 0}, std::string("\0\x3B", 2)},  // F1
      {{0, 72, 0}, std::string("\0\x48", 2)},  // Up
      {{0, 83, 0}, std::string("\0\x53", 2)},  // Del
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console.inkey(), "");
    platform.press(c.key);
    EXPECT_EQ(console.inkey(), c.text) << int(c.key.character) << "/" << int(c.key.scanCode);
  }
  EXPECT_EQ(console.inkey(), "");
}

TEST_F(KeyboardTest, KeysWaitInOrderAndTheSixteenthIsLost) {
  for (int i = 0; i < 17; ++i) platform.pressCharacter(static_cast<uint8_t>('a' + i));
  console.waitSeconds(0.2);  // nothing reads the keyboard meanwhile
  EXPECT_EQ(host.keyboard().waiting(), 15u);
  EXPECT_EQ(drain(), "a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|");
}

// Which presses of the Break key the trap takes: the shift state must match exactly. The trapped
// combination with more shift keys or a lock key on does nothing at all.
TEST_F(KeyboardTest, BreakTrapMatchesTheExactShiftState) {
  enum class Outcome { Trapped, Dropped, Delivered };
  struct Case {
    uint8_t shift;
    uint8_t scanCode;
    Outcome outcome;
  };
  const Case cases[] = {
      {platform::kCtrl, kBreakScan, Outcome::Trapped},
      {platform::kCtrl | platform::kNumLock, kBreakScan, Outcome::Dropped},
      {platform::kCtrl | platform::kCapsLock, kBreakScan, Outcome::Dropped},
      {platform::kCtrl | platform::kShift, kBreakScan, Outcome::Dropped},
      {platform::kCtrl | platform::kAlt, kBreakScan, Outcome::Dropped},
      {0, kBreakScan, Outcome::Delivered},
      {platform::kCtrl, 71, Outcome::Delivered},
  };
  trapCtrlBreak();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shift " << int(c.shift) << " scan " << int(c.scanCode));
    handlerRuns = 0;
    platform.pressScan(c.scanCode, c.shift);
    const std::string first = console.inkey();   // the press arrives during this poll
    const std::string second = console.inkey();  // a waiting trap is answered before this one
    EXPECT_EQ(handlerRuns, c.outcome == Outcome::Trapped ? 1 : 0);
    EXPECT_EQ(first + second,
              c.outcome == Outcome::Delivered ? std::string(1, '\0') + static_cast<char>(c.scanCode) : "");
  }
}

TEST_F(KeyboardTest, WithoutATrapBreakIsAnOrdinaryKey) {
  platform.pressScan(kBreakScan, platform::kCtrl);
  EXPECT_EQ(drain(), std::string("\0F|", 3));
}

TEST_F(KeyboardTest, PressesWhileTheTrapWaitsAddNothing) {
  trapCtrlBreak();
  platform.pressScan(kBreakScan, platform::kCtrl);
  platform.pressCharacter('x');
  platform.pressScan(kBreakScan, platform::kCtrl);
  host.pump();  // all three go down before the program reaches a step
  EXPECT_TRUE(host.keyboard().trapPending());
  EXPECT_EQ(handlerRuns, 0);  // nothing runs inside the console
  EXPECT_EQ(console.inkey(), "x");
  EXPECT_EQ(handlerRuns, 1);
  EXPECT_EQ(console.inkey(), "");
  EXPECT_EQ(handlerRuns, 1);
}

TEST_F(KeyboardTest, APressDuringTheHandlerRunsItOnceMore) {
  std::vector<bool> pendingAtStart;
  console.trapBreak(platform::kCtrl, kBreakScan, [&] {
    pendingAtStart.push_back(host.keyboard().trapPending());
    if (pendingAtStart.size() == 1) {
      platform.pressScan(kBreakScan, platform::kCtrl);
      host.pump();  // a poll inside the handler: the press goes down while it runs
      host.serviceBreak();  // never re-entered
    }
  });
  platform.pressScan(kBreakScan, platform::kCtrl);
  host.pump();
  console.inkey();
  EXPECT_EQ(pendingAtStart, (std::vector<bool>{false, false}));  // cleared as each run starts
  EXPECT_FALSE(host.keyboard().trapPending());
}

TEST_F(KeyboardTest, WaitsAnswerTheBreakKeyWithoutEnding) {
  trapCtrlBreak();
  platform.press({0, kBreakScan, platform::kCtrl}, 100000);
  const int64_t start = platform.now();
  console.waitSeconds(1.0);
  EXPECT_EQ(handlerRuns, 1);
  EXPECT_GE(platform.now() - start, 1000000 - 60000);  // within one clock tick of a second
}

TEST_F(KeyboardTest, BellWaitsUntilTheSoundPlayerIsIdle) {
  const int64_t queuedAt = host.now();
  ASSERT_TRUE(host.player().tryEnqueue({440, 40}, queuedAt));  // 40 units of 2.5 ms
  console.beep();
  ASSERT_EQ(platform.sounds.empty(), false);
  const platform::SoundEvent& bell = platform.sounds.back();
  EXPECT_EQ(bell.kind, platform::SoundEvent::Kind::Bell);
  EXPECT_TRUE(host.player().idle());
  EXPECT_GE(bell.atMicros - queuedAt, 40 * 2500);
}

}  // namespace

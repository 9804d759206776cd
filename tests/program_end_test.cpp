// How the program ends: Ctrl+C in a line input hands its "*Break*" screen, presented, to the
// platform to be left in view for 3 s at most; Esc in the main menu and a quit from the platform
// end at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_platform.h"

namespace {

struct EndingPlatform : testing_support::TestPlatform {
  void present(const platform::Frame& frame) override {
    TestPlatform::present(frame);
    shown = frame;
  }
  void showLastScreen(int64_t micros) override {
    lastScreenFor.push_back(micros);
    shownThen = shown;
  }
  platform::Frame shown{};
  platform::Frame shownThen{};
  std::vector<int64_t> lastScreenFor;
};

bool shows(const platform::Frame& frame, const std::string& text) {
  for (int row = 1; row <= platform::kRows; ++row) {
    if (testing_support::rowText(frame, row).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(ProgramEnd, CtrlCLeavesTheBreakScreenInViewEscAndQuitsDoNot) {
  struct Case {
    const char* name;
    std::vector<platform::KeyEvent> keys;
    bool quitAfterKeys;
    bool lastScreen;
  };
  const platform::KeyEvent space{32, 0, 0}, two{'2', 0, 0}, esc{27, 1, 0}, ctrlC{3, 0, platform::kCtrl};
  const Case cases[] = {
      {"Ctrl+C at the players' prompt", {space, two, ctrlC}, false, true},
      {"Esc in the main menu", {space, esc}, false, false},
      {"the window closed at the prompt", {space, two}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndingPlatform platform;
    int64_t at = 500'000;
    for (const platform::KeyEvent& key : c.keys) platform.press(key, at += 500'000);
    platform.quitWhenKeysUsed = c.quitAfterKeys;
    EXPECT_EQ(app::runGame(platform), 0);
    EXPECT_EQ(platform.keysLeft(), 0u);
    if (c.lastScreen) {
      ASSERT_EQ(platform.lastScreenFor, std::vector<int64_t>{3'000'000});
      EXPECT_TRUE(shows(platform.shownThen, "*Break*")) << "the screen left in view was never presented";
      EXPECT_TRUE(shows(platform.shownThen, "Quanti giocatori"));
    } else {
      EXPECT_TRUE(platform.lastScreenFor.empty());
    }
  }
}

}  // namespace

// The headless backend: virtual clock, when script commands run, and the dumps; then whole runs.
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/headless_run.h"
#include "platform/headless/script.h"

namespace {

using platform::Frame;
using platform::KeyEvent;
using platform::SoundEvent;
using platform::headless::HeadlessPlatform;

constexpr int64_t kNoon = 12LL * 3600 * 1'000'000;
constexpr int64_t kMs = 1000;

// A headless platform on a script and a stand-in program: it polls in a loop and echoes every
// key's character into row 1, one column further each time.
struct Rig : platform::KeySink {
  explicit Rig(std::string_view scriptText, int64_t start = kNoon) {
    auto parsed = platform::headless::parseScript(scriptText);
    EXPECT_TRUE(parsed.script.has_value()) << parsed.error;
    auto script = std::make_shared<const platform::headless::Script>(parsed.script.value_or(platform::headless::Script{}));
    headless = std::make_unique<HeadlessPlatform>(script, start, out, err);
    headless->present(frame);
  }

  void keyDown(const KeyEvent& key) override {
    keys.emplace_back(headless->elapsedMicros(), key);
    frame.cell(1, static_cast<int>(keys.size())).character = key.character;
  }

  // Polls until the platform asks the program to end; `afterPoll` is the program's work between polls.
  std::optional<int> run(const std::function<void()>& afterPoll = {}, int maxPolls = 2'000'000) {
    for (int i = 0; i < maxPolls; ++i) {
      headless->pollKeys(*this);
      if (auto status = headless->quitRequested()) return status;
      if (afterPoll) afterPoll();
    }
    return std::nullopt;
  }

  std::vector<std::string> outLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  Frame frame{};
  std::ostringstream out, err;
  std::unique_ptr<HeadlessPlatform> headless;
  std::vector<std::pair<int64_t, KeyEvent>> keys;  // elapsed time of delivery, key
};

long lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

size_t codePoints(const std::string& utf8) {
  size_t n = 0;
  for (char c : utf8) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

TEST(HeadlessClock, MovesOnlyByPollsReadingsAndSleeps) {
  Rig rig("wait 100\n", 23LL * 3600 * 1'000'000);
  platform::Platform& p = *rig.headless;
  EXPECT_EQ(p.clockMicros(), 23LL * 3600 * 1'000'000);  // starts at the given time of day
  EXPECT_EQ(p.clockMicros(), 23LL * 3600 * 1'000'000 + kMs);
  p.idle({});
  p.sleepMicros(2'700'000);
  p.sleepMicros(-5);
  rig.headless->pollKeys(rig);
  EXPECT_EQ(rig.headless->elapsedMicros(), 2 * kMs + 2'700'000 + kMs);
  // It never wraps at midnight.
  p.sleepMicros(2LL * 3600 * 1'000'000);
  EXPECT_GT(p.clockMicros(), 24LL * 3600 * 1'000'000);
}

TEST(HeadlessSchedule, KeysAreDeliveredAtTheirTime) {
  Rig rig("key a\ntype bc\nwait 1\nkey ctrl+break\n");
  EXPECT_EQ(rig.run(), 0);
  ASSERT_EQ(rig.keys.size(), 4u);
  // Every poll moves the clock 1 ms; keys are due 10 ms apart, and the wait moves the next one.
  const int64_t expected[] = {1 * kMs, 10 * kMs, 20 * kMs, 1'030 * kMs};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(rig.keys[i].first, expected[i]) << i;
  EXPECT_EQ(rig.keys[1].second.character, 'b');
  EXPECT_EQ(rig.keys[3].second.scanCode, 70);
  EXPECT_EQ(rig.keys[3].second.shift, platform::kCtrl);
  // The run ends 10 ms after the last key, so the program still sees it.
  EXPECT_EQ(rig.headless->elapsedMicros(), 1'040 * kMs);
}

TEST(HeadlessSchedule, KeysDueDuringASleepArriveTogetherAndTheScreenWaitsForTheProgram) {
  Rig rig("type ab\nscreen\n");
  rig.headless->sleepMicros(500 * kMs);  // the program is busy while the keys fall due
  EXPECT_EQ(rig.run(), 0);
  ASSERT_EQ(rig.keys.size(), 2u);
  EXPECT_EQ(rig.keys[0].first, rig.keys[1].first);
  // The dump comes one poll later, after the program has taken the keys.
  auto lines = rig.outLines();
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[0], "screen t=0.5020 mode=text width=80 cursor=1,1");
  EXPECT_EQ(lines[1].substr(0, 3), "ab ");
}

TEST(HeadlessSchedule, UntilWaitsForTheTextAndTheScriptGoesOnFromThere) {
  Rig rig("until \"READY\" 10\nkey x\nscreen\n");
  auto program = [&rig] {
    if (rig.headless->elapsedMicros() == 2'000 * kMs) {
      for (int c = 0; c < 5; ++c) rig.frame.cell(12, 30 + c).character = static_cast<uint8_t>("READY"[c]);
      rig.headless->present(rig.frame);
    }
  };
  EXPECT_EQ(rig.run(program), 0);
  ASSERT_EQ(rig.keys.size(), 1u);
  EXPECT_EQ(rig.keys[0].first, 2'001 * kMs);  // the first poll that sees it
  EXPECT_EQ(rig.outLines().at(0).rfind("screen t=2.0110 ", 0), 0u);
  EXPECT_EQ(rig.err.str(), "");
}

TEST(HeadlessSchedule, UntilComparesTheGlyphsTheScreenShows) {
  struct Case {
    const char* text;
    bool found;
  };
  const Case cases[] = {
      {"Caff\xC3\xA8", true},             // e with grave accent, code 138
      {"\xE2\x98\xBA x", true},           // code 1 shows as its picture; code 0 as a blank
      {"x  y", true},                      // 0 and 32 both blank
      {"\x01", false},                     // a control character is never on the screen
      {"\xE2\x82\xAC", false},             // no code-page-437 code
      {"Caff\xC3\xA8 x", false},           // not on one row
      {"", true},
  };
  for (const Case& c : cases) {
    Rig rig(std::string("until \"") + c.text + "\" 0.1\n");
    const uint8_t row5[] = {'C', 'a', 'f', 'f', 138};
    const uint8_t row6[] = {1, 0, 'x', 32, 0, 'y'};
    for (size_t i = 0; i < std::size(row5); ++i) rig.frame.cell(5, static_cast<int>(i) + 1).character = row5[i];
    for (size_t i = 0; i < std::size(row6); ++i) rig.frame.cell(6, static_cast<int>(i) + 1).character = row6[i];
    EXPECT_EQ(rig.run(), c.found ? 0 : 3) << c.text;
  }
}

TEST(HeadlessSchedule, UntilPastItsLimitEndsWithStatus3) {
  Rig rig("key a\n\nuntil \"never\" 0.5\nscreen\n");
  EXPECT_EQ(rig.run(), 3);
  EXPECT_GT(rig.headless->elapsedMicros(), 510 * kMs);
  EXPECT_LE(rig.headless->elapsedMicros(), 512 * kMs);
  EXPECT_NE(rig.err.str().find("until \"never\""), std::string::npos) << rig.err.str();
  EXPECT_NE(rig.err.str().find("line 3"), std::string::npos) << rig.err.str();
  EXPECT_EQ(rig.out.str(), "");  // nothing after it ran
}

TEST(HeadlessSchedule, EndOfScriptAndQuit) {
  struct Case {
    const char* script;
    int64_t endsAtMicros;
    size_t keys;
  };
  const Case cases[] = {
      {"", 1 * kMs, 0},
      {"wait 2\n", 2'000 * kMs, 0},
      {"key a\nquit\nkey b\n", 10 * kMs, 1},
      {"quit\nscreen\n", 1 * kMs, 0},
  };
  for (const Case& c : cases) {
    Rig rig(c.script);
    EXPECT_EQ(rig.run(), 0) << c.script;
    EXPECT_EQ(rig.headless->elapsedMicros(), c.endsAtMicros) << c.script;
    EXPECT_EQ(rig.keys.size(), c.keys) << c.script;
    EXPECT_EQ(rig.out.str(), "") << c.script;
  }
  // Without a script at all the run ends at the first poll.
  std::ostringstream out, err;
  HeadlessPlatform bare(nullptr, kNoon, out, err);
  Rig sink("");
  bare.pollKeys(sink);
  EXPECT_EQ(bare.quitRequested(), 0);
}

// The clock alone, which the tests' platforms are built on: the same clock, no key, no output,
// and no end of the run from the backend however long it polls.
TEST(HeadlessSchedule, ClockOnlyNeverEndsTheRun) {
  HeadlessPlatform clock(kNoon);
  Rig sink("");
  EXPECT_EQ(clock.clockMicros(), kNoon);
  for (int i = 0; i < 100000; ++i) {
    clock.pollKeys(sink);
    ASSERT_EQ(clock.quitRequested(), std::nullopt) << "poll " << i;
  }
  clock.sleepMicros(5'000'000);
  clock.sleepMicros(-1);
  EXPECT_EQ(clock.elapsedMicros(), 1 * kMs + 100000 * kMs + 5'000'000);
  EXPECT_TRUE(sink.keys.empty());
}

TEST(HeadlessDumps, ScreenShowsGlyphsAtTheFullWidth) {
  Rig rig("screen\n");
  rig.frame.width = 40;
  rig.frame.cursorRow = 7;
  rig.frame.cursorColumn = 41;
  const uint8_t codes[] = {0, 1, 32, 65, 127, 160, 196, 255, 13};
  for (size_t i = 0; i < std::size(codes); ++i) rig.frame.cell(25, static_cast<int>(i) + 1).character = codes[i];
  rig.frame.cell(1, 41).character = 'X';  // beyond the width: not shown
  EXPECT_EQ(rig.run(), 0);
  auto lines = rig.outLines();
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[0], "screen t=0.0010 mode=text width=40 cursor=7,41");
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(codePoints(lines[i]), 40u) << i;
  EXPECT_EQ(lines[1], std::string(40, ' '));
  EXPECT_EQ(lines[25].substr(0, 19), " \xE2\x98\xBA A\xE2\x8C\x82\xC3\xA1\xE2\x94\x80\xC2\xA0\xE2\x99\xAA");
}

TEST(HeadlessDumps, AttributesAndPixels) {
  Rig rig("attrs\npixels\nwait 0.1\npixels\n");
  rig.frame.cell(1, 1).attribute = platform::makeAttribute(14, 1, true);
  rig.frame.cell(1, 80).attribute = platform::makeAttribute(15, 7, false);
  rig.frame.cell(25, 2).attribute = platform::makeAttribute(0, 4, true);
  bool switched = false;
  auto program = [&] {
    if (!switched && rig.headless->elapsedMicros() > 50 * kMs) {
      switched = true;
      rig.frame.mode = platform::ScreenMode::Graphics;
      rig.frame.pixel(0, 0) = 3;
      rig.frame.pixel(319, 199) = 2;
      rig.frame.pixel(5, 100) = 1;
    }
  };
  EXPECT_EQ(rig.run(program), 0);
  auto lines = rig.outLines();
  ASSERT_EQ(lines.size(), 25u + 200u);
  std::string plainCells;
  for (int i = 0; i < 78; ++i) plainCells += "70";  // grey on black
  EXPECT_EQ(lines[0], "E9" + plainCells + "F7");
  EXPECT_EQ(lines[24].substr(0, 6), "700C70");
  // The text screen has no pixels: a line on stderr and the script goes on.
  EXPECT_NE(rig.err.str().find("pixels"), std::string::npos);
  EXPECT_NE(rig.err.str().find("line 2"), std::string::npos);
  EXPECT_EQ(lines[25], "3" + std::string(319, '0'));
  EXPECT_EQ(lines[25 + 100], "000001" + std::string(314, '0'));
  EXPECT_EQ(lines[224], std::string(319, '0') + "2");
}

TEST(HeadlessDumps, SoundSinceTheLastSoundCommand) {
  Rig rig("wait 1\nsound\nwait 1\nsound\n");
  bool played = false, second = false;
  auto program = [&] {
    int64_t at = kNoon + rig.headless->elapsedMicros();
    if (!played && rig.headless->elapsedMicros() >= 500 * kMs) {
      played = true;
      rig.headless->soundEvent({SoundEvent::Kind::Tone, 440, 36, at});
      rig.headless->soundEvent({SoundEvent::Kind::Rest, 0, 4, at + 90 * kMs});
      rig.headless->soundEvent({SoundEvent::Kind::Bell, 0, 0, at + 100 * kMs});
    }
    if (!second && rig.headless->elapsedMicros() >= 1'500 * kMs) {
      second = true;
      rig.headless->soundEvent({SoundEvent::Kind::Tone, 37, 1, at});
    }
  };
  EXPECT_EQ(rig.run(program), 0);
  auto lines = rig.outLines();
  const std::vector<std::string> expected = {"tone t=0.5000 f=440 units=36", "rest t=0.5900 units=4",
                                             "beep t=0.6000", "tone t=1.5000 f=37 units=1"};
  EXPECT_EQ(lines, expected);
}

TEST(HeadlessDumps, StateAndPng) {
  Rig rig("state\npng " + (std::filesystem::temp_directory_path() / "no-such-dir" / "x.png").string() + "\nscreen\n");
  rig.headless->setStateProvider([] { return std::string("soundOn=-1\nplayerCount=2\n"); });
  EXPECT_EQ(rig.run(), 5);  // the picture cannot be written
  EXPECT_EQ(rig.out.str(), "soundOn=-1\nplayerCount=2\n");
  EXPECT_NE(rig.err.str().find("png"), std::string::npos);
  EXPECT_NE(rig.err.str().find("line 2"), std::string::npos);
  EXPECT_EQ(lineCount(rig.err.str()), 1);

  // A written picture is a PNG file, and nothing else is left beside it.
  auto dir = std::filesystem::temp_directory_path() / ("headless-png-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Rig shot("png " + (dir / "shot.png").string() + "\n");
  EXPECT_EQ(shot.run(), 0) << shot.err.str();
  char signature[8] = {};
  std::ifstream(dir / "shot.png", std::ios::binary).read(signature, 8);  // closed before the folder goes
  EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1A\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  std::filesystem::remove_all(dir);

  Rig noProvider("state\nscreen\n");
  EXPECT_EQ(noProvider.run(), 0);
  EXPECT_NE(noProvider.err.str().find("state"), std::string::npos);
  EXPECT_EQ(noProvider.outLines().size(), 26u);
}

// Whole runs of the program.

TEST(HeadlessRun, SameScriptSameOutput) {
  const std::string script = "wait 0.3\nscreen\nkey x\nwait 0.5\nscreen\nattrs\nstate\nsound\nkey s\nwait 0.2\nscreen\n";
  std::ostringstream out1, err1, out2, err2;
  EXPECT_EQ(app::runHeadless(script, kNoon, out1, err1), 0);
  EXPECT_EQ(app::runHeadless(script, kNoon, out2, err2), 0);
  EXPECT_EQ(out1.str(), out2.str());
  EXPECT_EQ(err1.str(), "");
  EXPECT_EQ(err2.str(), "");
  const auto lines = [](const std::string& text) {
    std::vector<std::string> split;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) split.push_back(line);
    return split;
  };
  const std::vector<std::string> first = lines(out1.str());
  // Three screens of 25 rows at the times the script asked for, the attributes and the state.
  std::vector<std::string> headers;
  for (const std::string& line : first)
    if (line.rfind("screen ", 0) == 0) headers.push_back(line);
  EXPECT_EQ(headers, (std::vector<std::string>{"screen t=0.3010 mode=text width=80 cursor=24,1",
                                               "screen t=0.8110 mode=text width=80 cursor=24,1",
                                               "screen t=1.0210 mode=text width=80 cursor=24,1"}));
  EXPECT_NE(std::find(first.begin(), first.end(), "soundOn=-1"), first.end());
  // Another clock seeds the random numbers differently, and changes nothing else the script shows.
  std::ostringstream out3, err3;
  EXPECT_EQ(app::runHeadless(script, kNoon + 1'230'000, out3, err3), 0);
  const std::vector<std::string> other = lines(out3.str());
  ASSERT_EQ(other.size(), first.size());
  std::vector<std::string> differing;
  for (size_t i = 0; i < first.size(); ++i)
    if (first[i] != other[i]) differing.push_back(first[i].substr(0, 4) + "|" + other[i].substr(0, 4));
  EXPECT_EQ(differing, std::vector<std::string>{"rng=|rng="});
}

TEST(HeadlessRun, StatusesOfWholeRuns) {
  struct Case {
    const char* script;
    int status;
    const char* err;  // a part of the one line on stderr, or "" for none
  };
  const Case cases[] = {
      {"screen\nkey x\nkey esc\nwait 5\nscreen\n", 0, ""},  // Esc in the menu ends the program
      {"screen\nbogus\n", 2, "script line 2: unknown command"},
      {"until \"no such text\" 1\n", 3, "until \"no such text\""},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(app::runHeadless(c.script, kNoon, out, err), c.status) << c.script;
    if (*c.err == '\0') {
      EXPECT_EQ(err.str(), "") << c.script;
    } else {
      EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
      EXPECT_EQ(lineCount(err.str()), 1) << err.str();
    }
    if (c.status == 2) {
      EXPECT_EQ(out.str(), "");  // nothing ran
    }
  }
}

}  // namespace

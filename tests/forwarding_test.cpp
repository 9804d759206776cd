// Platforms that wrap another (the forwarding base, recording, replay in real time) lose no call of
// the seam: what the backend answers reaches the program above the wrapper (in a replay, what the
// recorded backend answered), and every call the program makes reaches the backend.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/sound_player.h"
#include "platform/forwarding.h"
#include "platform/record/recording_platform.h"
#include "platform/record/replay_platform.h"

namespace {

constexpr int64_t kFollowOnMicros = 7000;

// A backend whose every answer is its own, and that counts every call it gets.
class Probe : public platform::Platform {
 public:
  int64_t clockMicros() override { return count("clockMicros"), clock += 1000; }
  void pollKeys(platform::KeySink& sink) override {
    count("pollKeys");
    sink.keyDown({'k', 0, platform::kShift});
  }
  void idle(const platform::Wait&) override { count("idle"); }
  void sleepMicros(int64_t) override { count("sleepMicros"); }
  void present(const platform::Frame&) override { count("present"); }
  void refreshDisplay() override { count("refreshDisplay"); }
  int64_t soundFollowOnMicros() const override { return followOnMicros; }
  void soundEvent(const platform::SoundEvent& event) override {
    count("soundEvent");
    sounds.push_back(event);
  }
  void feedAudio(int64_t) override { count("feedAudio"); }
  std::optional<int> quitRequested() override { return count("quitRequested"), quit; }
  void showLastScreen(int64_t) override { count("showLastScreen"); }

  int count(const std::string& call) { return ++calls[call]; }
  std::map<std::string, int> calls;
  std::vector<platform::SoundEvent> sounds;
  int64_t clock = 12LL * 3600 * 1'000'000;
  std::optional<int> quit;
  int64_t followOnMicros = kFollowOnMicros;
};

struct Collect : platform::KeySink {
  void keyDown(const platform::KeyEvent& key) override { keys.push_back(key); }
  std::vector<platform::KeyEvent> keys;
};

struct Wrapper {
  const char* name;
  std::function<std::unique_ptr<platform::Platform>(Probe&)> make;
  bool answersFromBackend;  // clock, keys and quits are the backend's (not a recording's)
};

std::vector<Wrapper> wrappers() {
  return {
      {"forwarding", [](Probe& probe) { return std::make_unique<platform::ForwardingPlatform>(probe); }, true},
      {"recording",
       [](Probe& probe) {
         return std::make_unique<platform::record::RecordingPlatform>(probe, [](std::span<const uint8_t>) {}, "test");
       },
       true},
      {"replay in real time",
       [](Probe& probe) {
         // The backend underneath has none: the recorded one's is what counts.
         probe.followOnMicros = 0;
         platform::record::Recording recording;
         recording.soundFollowOnMicros = kFollowOnMicros;
         return std::make_unique<platform::record::ReplayPlatform>(probe, recording, "test", [](const std::string&) {});
       },
       false},
  };
}

TEST(Forwarding, TheBackendsFollowOnReachesTheSoundPlayerAboveEveryWrapper) {
  for (const Wrapper& wrapper : wrappers()) {
    SCOPED_TRACE(wrapper.name);
    Probe probe;
    std::unique_ptr<platform::Platform> wrapped = wrapper.make(probe);
    EXPECT_EQ(wrapped->soundFollowOnMicros(), kFollowOnMicros);
    // A one-unit tone runs out at 2.5 ms; the next one, queued 5.5 ms later (within the 7 ms the
    // backend gives), still follows it without a gap.
    console::SoundPlayer player(*wrapped);
    ASSERT_TRUE(player.tryEnqueue({440, 1}, 0));
    player.advanceTo(5000);
    ASSERT_TRUE(player.tryEnqueue({880, 1}, 8000));
    ASSERT_EQ(probe.sounds.size(), 2u);
    EXPECT_EQ(probe.sounds[1].atMicros, 2500);
  }
}

TEST(Forwarding, ARecordingKeepsTheFollowOnForItsReplay) {
  Probe probe;
  std::vector<uint8_t> file;
  platform::record::RecordingPlatform recorder(
      probe, [&file](std::span<const uint8_t> bytes) { file.insert(file.end(), bytes.begin(), bytes.end()); }, "test",
      12LL * 3600 * 1'000'000);
  recorder.finish(0, "");
  const platform::record::ReadResult read = platform::record::readRecording(file);
  ASSERT_TRUE(read.recording) << read.message;
  EXPECT_EQ(read.recording->soundFollowOnMicros, kFollowOnMicros);
}

TEST(Forwarding, EveryCallReachesTheBackendAndItsAnswersTheProgram) {
  for (const Wrapper& wrapper : wrappers()) {
    SCOPED_TRACE(wrapper.name);
    Probe probe;
    std::unique_ptr<platform::Platform> wrapped = wrapper.make(probe);
    platform::Frame frame{};
    wrapped->present(frame);
    wrapped->refreshDisplay();
    wrapped->idle({platform::Wait::kNever, true});
    wrapped->soundEvent({platform::SoundEvent::Kind::Bell, 0, 0, 0});
    wrapped->feedAudio(0);
    wrapped->showLastScreen(3'000'000);
    for (const char* call : {"present", "refreshDisplay", "idle", "soundEvent", "feedAudio", "showLastScreen"})
      EXPECT_EQ(probe.calls[call], 1) << call;
    if (!wrapper.answersFromBackend) continue;

    const int64_t expected = probe.clock + 1000;
    EXPECT_EQ(wrapped->clockMicros(), expected);
    wrapped->sleepMicros(500);
    EXPECT_EQ(probe.calls["sleepMicros"], 1);
    Collect keys;
    wrapped->pollKeys(keys);
    ASSERT_EQ(keys.keys.size(), 1u);
    EXPECT_EQ(keys.keys[0].character, 'k');
    EXPECT_EQ(keys.keys[0].shift, platform::kShift);
    EXPECT_EQ(wrapped->quitRequested(), std::nullopt);
    probe.quit = 4;
    EXPECT_EQ(wrapped->quitRequested(), 4);
  }
}

}  // namespace

// Hundreds of whole runs typed at by the monkey, each recorded and replayed: the replay presents
// the same frames and starts the same sounds at the same times as the recorded run, and ends where
// it ended, in the same state. The monkey's keys go everywhere (Ctrl+Break, Ctrl+C, function keys,
// over-long lines, bursts past the keyboard buffer), so this reaches far more of the game than the
// examples do.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "app/run.h"
#include "platform/forwarding.h"
#include "platform/record/recording_format.h"
#include "platform/record/recording_platform.h"
#include "platform/record/replay_platform.h"
#include "tests/support/monkey_platform.h"

namespace {

constexpr int64_t kMicrosPerHour = 3600LL * 1000000;

// Passes everything on, folding each presented frame and each sound event into a running hash.
class Trace : public platform::ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  void present(const platform::Frame& frame) override {
    ++presents;
    add(static_cast<uint64_t>(frame.mode) << 32 | static_cast<uint64_t>(frame.width));
    add(static_cast<uint64_t>(frame.cursorRow) << 32 | static_cast<uint64_t>(frame.cursorColumn) << 1 | frame.cursorVisible);
    add(frame.border);
    for (const platform::TextCell& cell : frame.cells) add(static_cast<uint64_t>(cell.character) << 8 | cell.attribute);
    if (frame.mode == platform::ScreenMode::Graphics)
      for (uint8_t pixel : frame.pixels) add(pixel);
    inner().present(frame);
  }
  void soundEvent(const platform::SoundEvent& event) override {
    ++sounds;
    add(static_cast<uint64_t>(event.kind) << 48 | static_cast<uint64_t>(event.frequencyHz) << 24 |
        static_cast<uint64_t>(event.lengthUnits));
    add(static_cast<uint64_t>(event.atMicros));
    inner().soundEvent(event);
  }

  uint64_t hash = 1469598103934665603ull;
  int64_t presents = 0, sounds = 0;

 private:
  void add(uint64_t value) { hash = (hash ^ value) * 1099511628211ull; }
};

// A backend that shows nothing and gives nothing: the replay supplies every answer.
class Nothing : public testing_support::TestPlatform {
 public:
  void pollKeys(platform::KeySink&) override {}
  std::optional<int> quitRequested() override { return std::nullopt; }
};

TEST(ReplaySoak, MonkeyRunsReplayWithTheSameFramesSoundsAndEnd) {
  std::mt19937 clocks(20261224);
  int64_t presents = 0, sounds = 0, bytes = 0;
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE(run);
    const int64_t start = std::uniform_int_distribution<int64_t>(0, 24 * kMicrosPerHour - 1)(clocks);
    testing_support::MonkeyPlatform monkey(static_cast<uint32_t>(run) * 2246822519u, start, kMicrosPerHour);
    Trace recordedTrace(monkey);
    std::vector<uint8_t> file;
    platform::record::RecordingPlatform recorder(
        recordedTrace, [&file](std::span<const uint8_t> b) { file.insert(file.end(), b.begin(), b.end()); }, "test");
    const int recordedStatus = app::runGame(recorder, {.ended = [&recorder](app::GameStack& stack, int status) {
      recorder.finish(status, stack.game.stateText());
      return status;
    }});

    platform::record::ReadResult read = platform::record::readRecording(file);
    ASSERT_TRUE(read.recording) << read.message;
    Nothing nothing;
    Trace replayedTrace(nothing);
    std::ostringstream err;
    platform::record::ReplayPlatform replay(replayedTrace, std::move(*read.recording), "soak", [&err](const std::string& line) { err << line << '\n'; }, [](int64_t) {});
    const int replayedStatus = app::runGame(replay, {.ended = [&replay](app::GameStack& stack, int status) {
      return replay.finish(status, stack.game.stateText());
    }});
    ASSERT_EQ(replayedStatus, recordedStatus) << err.str();
    ASSERT_EQ(err.str(), "");
    ASSERT_EQ(replayedTrace.presents, recordedTrace.presents);
    ASSERT_EQ(replayedTrace.sounds, recordedTrace.sounds);
    ASSERT_EQ(replayedTrace.hash, recordedTrace.hash);
    presents += recordedTrace.presents;
    sounds += recordedTrace.sounds;
    bytes += static_cast<int64_t>(file.size());
  }
  std::printf("replay soak: 300 runs, %lld frames and %lld sounds replayed alike, %lld bytes of recordings\n",
              static_cast<long long>(presents), static_cast<long long>(sounds), static_cast<long long>(bytes));
}

}  // namespace

// Arbitrary bytes as a recording: either refused with a fault of a known kind at a place inside
// the file, or a recording whose entries make sense, which is then replayed through the whole
// game on the headless backend for a bounded number of polls.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <span>

#include "app/run.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"
#include "platform/record/recording_format.h"
#include "platform/record/replay_platform.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Ends the run after a number of quit checks, so that a long recording cannot hold the fuzzer up.
class Budget : public platform::Platform {
 public:
  explicit Budget(platform::Platform& inner) : inner_(inner) {}
  int64_t clockMicros() override { return inner_.clockMicros(); }
  void pollKeys(platform::KeySink& sink) override { inner_.pollKeys(sink); }
  void idle() override { inner_.idle(); }
  void sleepMicros(int64_t micros) override { inner_.sleepMicros(micros); }
  void present(const platform::Frame& frame) override { inner_.present(frame); }
  bool attachSound(platform::SoundSource* source) override { return inner_.attachSound(source); }
  void soundEvent(const platform::SoundEvent& event) override { inner_.soundEvent(event); }
  std::optional<int> quitRequested() override {
    if (++checks_ > 20000) return 0;
    return inner_.quitRequested();
  }

 private:
  platform::Platform& inner_;
  int checks_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::record::Entry;
  using platform::record::ReadResult;
  ReadResult read = platform::record::readRecording(std::span(data, size));
  if (!read.recording) {
    check(read.error != ReadResult::Error::None);
    check(!read.message.empty() && read.message.find('\n') == std::string::npos);
    check(read.offset <= size);
    return 0;
  }
  const auto& entries = read.recording->entries;
  check(!entries.empty() && entries.back().kind == Entry::Kind::End);
  for (size_t i = 0; i < entries.size(); ++i) {
    check(entries[i].offset < size);
    check(i == 0 || entries[i].offset > entries[i - 1].offset);
    check(entries[i].kind != Entry::Kind::End || i + 1 == entries.size());
    check(entries[i].kind != Entry::Kind::Clock || (entries[i].count >= 1 && !entries[i].cycleMicros.empty()));
  }

  auto script = std::make_shared<platform::headless::Script>();
  std::ostringstream out, err;
  platform::headless::HeadlessPlatform headless(script, read.recording->startClockMicros, out, err);
  platform::record::ReplayPlatform replay(headless, std::move(*read.recording), "fuzz", err,
                                          [&headless](int64_t micros) { headless.followClock(micros); });
  Budget budget(replay);
  const int status = app::runGame(budget, {}, [&replay](game::Game& game, int ended) {
    return replay.finish(ended, game.stateText());
  });
  check(status >= 0 && status <= 255);
  return 0;
}

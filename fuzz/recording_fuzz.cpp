// Arbitrary bytes as a recording: either refused with a fault of a known kind at a place inside
// the file, or a recording whose entries make sense, which is then replayed through the whole
// game on the headless backend for a bounded number of polls. An input that begins like the magic
// word is taken as it stands; otherwise all but its first byte become the entries of a file with a good header
// and good checksums, so that the fuzzer reaches the entries and the replay past the checksums.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <span>
#include <vector>
#include <algorithm>

#include "app/run.h"
#include "platform/forwarding.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"
#include "platform/record/recording_format.h"
#include "platform/record/replay_platform.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Ends the run after a number of quit checks, so that a long recording cannot hold the fuzzer up.
class Budget : public platform::ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  std::optional<int> quitRequested() override {
    if (++checks_ > 20000) return 0;
    return inner().quitRequested();
  }

 private:
  int checks_ = 0;
};

// A file around `entries`, cut into chunks of at most 200 bytes, each with its checksum.
std::vector<uint8_t> wrap(std::span<const uint8_t> entries) {
  std::vector<uint8_t> file(std::begin(platform::record::kMagic), std::end(platform::record::kMagic));
  file.push_back(1);
  auto chunk = [&file](std::span<const uint8_t> payload) {
    file.push_back(static_cast<uint8_t>(payload.size()));
    if (payload.size() >= 0x80) {
      file.back() |= 0x80;
      file.push_back(static_cast<uint8_t>(payload.size() >> 7));
    }
    file.insert(file.end(), payload.begin(), payload.end());
    const uint32_t crc = platform::record::crc32(payload);
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  };
  const uint8_t header[] = {5, '1', '.', '0', '.', '0', 0x80, 0xe0, 0xae, 0xf7, 0xa0, 0x01};  // 12:00:00
  chunk(header);
  while (!entries.empty()) {
    const size_t size = std::min<size_t>(entries.size(), 200);
    chunk(entries.first(size));
    entries = entries.subspan(size);
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::record::Entry;
  using platform::record::ReadResult;
  std::vector<uint8_t> wrapped;
  std::span<const uint8_t> bytes(data, size);
  if (size > 0 && data[0] != platform::record::kMagic[0]) {
    wrapped = wrap(bytes.subspan(1));
    bytes = wrapped;
  }
  size = bytes.size();
  ReadResult read = platform::record::readRecording(bytes);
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
  platform::record::ReplayPlatform replay(headless, std::move(*read.recording), "fuzz", [&err](const std::string& line) { err << line << '\n'; },
                                          [&headless](int64_t micros) { headless.followClock(micros); });
  Budget budget(replay);
  const int status = app::runGame(budget, {.ended = [&replay](app::GameStack& stack, int ended) {
    return replay.finish(ended, stack.game.stateText());
  }});
  check(status >= 0 && status <= 255);
  return 0;
}

/*
 * Passes each call on to the wrapped backend and hands a copy of each clock reading, key poll and
 * quit check to the encoder before the program gets its answer or goes on. Each of these calls
 * ends in send(), which gives the output whatever whole chunks are ready, so many calls output
 * nothing. finish() must come last, since it writes the end entry and the remaining bytes.
 */
#include "platform/record/recording_platform.h"

#include <utility>

namespace platform::record {

namespace {

// Passes keys on to the program and keeps them for the file.
class CopyingSink : public KeySink {
 public:
  CopyingSink(KeySink& target, std::vector<KeyEvent>& copy) : target_(target), copy_(copy) {}
  void keyDown(const KeyEvent& key) override {
    if (copy_.size() >= kMaxKeysPerPoll) return;  // more than an entry holds: dropped alike in replays
    copy_.push_back(key);
    target_.keyDown(key);
  }

 private:
  KeySink& target_;
  std::vector<KeyEvent>& copy_;
};

}  // namespace

RecordingPlatform::RecordingPlatform(Platform& inner, Output output, std::string programVersion,
                                     std::optional<int64_t> startClockMicros)
    : ForwardingPlatform(inner), output_(std::move(output)), encoder_(std::move(programVersion), startClockMicros, inner.soundFollowOnMicros()) {
  send();
}

void RecordingPlatform::send() {
  std::vector<uint8_t> bytes = encoder_.takeBytes();
  if (!bytes.empty()) output_(bytes);
}

int64_t RecordingPlatform::clockMicros() {
  const int64_t micros = inner().clockMicros();
  encoder_.clockReading(micros);
  send();
  return micros;
}

void RecordingPlatform::pollKeys(KeySink& sink) {
  // Keys left from the poll before would be recorded twice and count towards the limit.
  keys_.clear();
  CopyingSink copying(sink, keys_);
  inner().pollKeys(copying);
  encoder_.poll(keys_);
  send();
}

std::optional<int> RecordingPlatform::quitRequested() {
  std::optional<int> status = inner().quitRequested();
  // The backend's own status wins; a stop flag is recorded as status 0.
  if (!status && stopFlag_ && *stopFlag_) status = 0;
  encoder_.quitCheck(status);
  send();
  return status;
}

void RecordingPlatform::finish(int status, const std::string& state) {
  encoder_.end(status, state);
  send();
}

}  // namespace platform::record

#pragma once
// Records a run: a platform that wraps any other and writes down every answer the program gets
// from it (clock readings, the keys of each poll, quit requests), whatever the backend is.
//  [X] Every call passes through to the backend underneath; the run is the same as without it.
//  [X] The file is written a chunk at a time while the run goes on; finish() writes the end.
//  [X] An optional stop flag (set by a signal handler) ends the run as a quit request does,
//      for backends that do not watch signals themselves.
#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/forwarding.h"
#include "platform/record/recording_format.h"

namespace platform::record {

class RecordingPlatform : public ForwardingPlatform {
 public:
  using Output = std::function<void(std::span<const uint8_t>)>;

  // `startClockMicros`: the clock at start when the backend has one to tell (the headless
  // --clock); otherwise the first clock reading stands for it.
  RecordingPlatform(Platform& inner, Output output, std::string programVersion,
                    std::optional<int64_t> startClockMicros = std::nullopt);

  void setStopFlag(const volatile std::sig_atomic_t* flag) { stopFlag_ = flag; }
  // Writes the end entry: the run's exit status and the game's final `state` dump.
  void finish(int status, const std::string& state);

  // The answers the program gets; every other call passes on unchanged.
  int64_t clockMicros() override;
  void pollKeys(KeySink& sink) override;
  std::optional<int> quitRequested() override;

 private:
  void send();

  Output output_;
  Encoder encoder_;
  const volatile std::sig_atomic_t* stopFlag_ = nullptr;
  std::vector<KeyEvent> keys_;
};

}  // namespace platform::record

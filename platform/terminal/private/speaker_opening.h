#pragma once
// The speaker opened on a thread of its own, so that the first screens show at once: a machine
// without a sound device can take a tenth of a second to say so.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/shared/sound/speaker.h"

namespace platform::terminal {

class SpeakerOpening {
 public:
  // Starts `open` (nullptr from it: there is no speaker); `done` is called on its thread once it
  // has returned.
  SpeakerOpening(std::function<sound::Speaker*()> open, std::function<void()> done);
  // Waits for the opening to end.
  ~SpeakerOpening();
  SpeakerOpening(const SpeakerOpening&) = delete;
  SpeakerOpening& operator=(const SpeakerOpening&) = delete;

  // The opening has ended.
  bool ended() const { return ended_.load(std::memory_order_acquire); }
  // Once it has ended: the speaker (nullptr: none).
  std::unique_ptr<sound::Speaker> take();

 private:
  std::unique_ptr<sound::Speaker> speaker_;
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

}  // namespace platform::terminal

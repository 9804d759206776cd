/*
 * Runs `open` on a worker thread; take() and the destructor join it before speaker_ is touched.
 */
#include "platform/terminal/private/speaker_opening.h"

namespace platform::terminal {

SpeakerOpening::SpeakerOpening(std::function<sound::Speaker*()> open, std::function<void()> done)
    : thread_([this, open = std::move(open), done = std::move(done)] {
        speaker_.reset(open());
        // Stored before done() runs, so code called from there already sees ended() true.
        ended_.store(true, std::memory_order_release);
        done();
      }) {}

SpeakerOpening::~SpeakerOpening() {
  if (thread_.joinable()) thread_.join();
}

std::unique_ptr<sound::Speaker> SpeakerOpening::take() {
  if (thread_.joinable()) thread_.join();
  return std::move(speaker_);
}

}  // namespace platform::terminal

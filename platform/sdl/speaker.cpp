// The audio device without a window, for the terminal front end.
#include <SDL2/SDL.h>

#include "platform/sdl/private/audio_output.h"
#include "platform/sdl/sdl_platform.h"

namespace platform::sdl {

namespace {

class DeviceSpeaker : public sound::Speaker {
 public:
  explicit DeviceSpeaker(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {}
  void play(const SoundEvent& event) override { output_->play(event); }
  void feed(int64_t settledMicros) override { output_->feed(settledMicros); }
  int64_t microsUntilNeeded(int64_t nowMicros) const override { return output_->microsUntilNeeded(nowMicros); }
  int64_t followOnMicros() const override { return AudioOutput::kFollowOnMicros; }
  void setPaused(bool paused) override { output_->setPaused(paused); }

 private:
  std::unique_ptr<AudioOutput> output_;
};

}  // namespace

std::unique_ptr<sound::Speaker> openSpeaker(int volume) {
  // The program's own handlers end it; SDL's would take SIGINT and SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::unique_ptr<AudioOutput> output = AudioOutput::open(volume, true);
  // The caller may open it on a thread of its own, which ends unknown to SDL: what SDL keeps for
  // the thread (its error text) is freed now.
  SDL_TLSCleanup();
  if (!output) return nullptr;
  return std::make_unique<DeviceSpeaker>(std::move(output));
}

}  // namespace platform::sdl

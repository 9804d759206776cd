#pragma once
// The SDL audio device: 48 kHz mono, a buffer of 480 samples (10 ms, four units), fed by a
// ToneRenderer from SDL's audio thread.
#include <SDL2/SDL_audio.h>

#include <memory>

#include "platform/platform.h"
#include "platform/sdl/tone_renderer.h"

namespace platform::sdl {

class AudioOutput {
 public:
  static constexpr int kBufferSamples = 480;

  // Opens the device and starts it; nullptr, with the reason on standard error, when there is none.
  static std::unique_ptr<AudioOutput> open(SoundSource* source);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  void ringBell() { renderer_.ringBell(); }

 private:
  explicit AudioOutput(SoundSource* source) : renderer_(source) {}
  static void callback(void* self, Uint8* stream, int bytes);

  ToneRenderer renderer_;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace platform::sdl

#include "platform/sdl/audio_output.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace platform::sdl {

std::unique_ptr<AudioOutput> AudioOutput::open(SoundSource* source) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "zelto-race: no audio (%s); playing silently\n", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<AudioOutput> output(new AudioOutput(source));
  SDL_AudioSpec wanted{};
  wanted.freq = ToneRenderer::kSampleRateHz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &AudioOutput::callback;
  wanted.userdata = output.get();
  // No changes allowed: SDL converts to whatever the device plays, so the units stay 120 samples.
  output->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (output->device_ == 0) {
    std::fprintf(stderr, "zelto-race: no audio device (%s); playing silently\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(output->device_, 0);
  return output;
}

AudioOutput::~AudioOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::callback(void* self, Uint8* stream, int bytes) {
  static_cast<AudioOutput*>(self)->renderer_.render(reinterpret_cast<int16_t*>(stream), bytes / 2);
}

}  // namespace platform::sdl

/*
 * Keeps an SDL playback queue filled with mono 16-bit sound, rendered one unit at a time. Opening
 * the device fills the queue before playback starts; from then on the caller alternates between
 * asking how long it may wait and feeding again. Both calls measure the queue against the same
 * mark, a device buffer plus a few units.
 */
#include "platform/sdl/audio_output.h"

#include <SDL2/SDL.h>

#include <algorithm>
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
  wanted.samples = kDeviceSamples;
  SDL_AudioSpec obtained{};
  // Rate and format are fixed (SDL converts for the device), so a unit stays 120 samples.
  output->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (output->device_ == 0) {
    std::fprintf(stderr, "zelto-race: no audio device (%s); playing silently\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL may grant another buffer size than asked for, so the queue thresholds follow the obtained
  // one.
  output->deviceSamples_ = std::max<int>(obtained.samples, 1);
  output->feed(0);
  SDL_PauseAudioDevice(output->device_, 0);
  return output;
}

AudioOutput::~AudioOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int AudioOutput::queuedSamples() const { return static_cast<int>(SDL_GetQueuedAudioSize(device_) / sizeof(int16_t)); }

void AudioOutput::renderUnit() {
  const bool wasSounding = renderer_.sounding();
  renderer_.render(unit_.data(), static_cast<int>(unit_.size()));
  // Read before this unit is queued, so the count holds only the sound ahead of it.
  if (!wasSounding && renderer_.sounding()) lastOnset_ = Onset{std::chrono::steady_clock::now(), queuedSamples()};
  SDL_QueueAudio(device_, unit_.data(), static_cast<Uint32>(unit_.size() * sizeof(int16_t)));
}

void AudioOutput::feed(int soundingUnits) {
  constexpr int unit = ToneRenderer::kSamplesPerUnit;
  int queued = queuedSamples();
  // The device takes a buffer at its next turn; less than that queued plays a hole.
  while (queued < deviceSamples_) {
    renderUnit();
    queued += unit;
  }
  const int ahead = deviceSamples_ + kAheadUnits * unit;
  for (int taken = 0; queued < ahead; queued += unit) {
    // Only units begun while sounding count against the limit; with 0, a sounding tone stops the
    // loop at once.
    if (renderer_.sounding() && taken++ >= soundingUnits) break;
    renderUnit();
  }
}

// With a 256-sample buffer and 120-sample units the mark is 736; 840 queued gives (840 - 736 +
// 256) / 48000 s, or 7500 microseconds.
int64_t AudioOutput::microsUntilNeeded() const {
  const int ahead = deviceSamples_ + kAheadUnits * ToneRenderer::kSamplesPerUnit;
  const int queued = queuedSamples();
  if (queued < ahead) return 0;
  // The queue shrinks only when the device takes its next buffer.
  return int64_t{queued - ahead + deviceSamples_} * 1000000 / ToneRenderer::kSampleRateHz;
}

}  // namespace platform::sdl

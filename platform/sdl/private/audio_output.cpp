#include "platform/sdl/private/audio_output.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform::sdl {

std::unique_ptr<AudioOutput> AudioOutput::open(int volume) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "zelto-race: no audio (%s); playing silently\n", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<AudioOutput> output(new AudioOutput());
  output->renderer_.setVolume(volume);
  SDL_AudioSpec wanted{};
  wanted.freq = ToneRenderer::kSampleRateHz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  // SDL's disk driver (the tests' audio) paces itself in whole milliseconds of its buffer: 128
  // samples would go by every 2 ms, faster than any device plays; 144 samples are exactly 3 ms.
  const char* driver = SDL_GetCurrentAudioDriver();
  wanted.samples = driver && std::strcmp(driver, "disk") == 0 ? kDiskDriverSamples : kDeviceSamples;
  SDL_AudioSpec obtained{};
  // Rate and format are fixed (SDL converts for the device), so a unit stays 120 samples.
  output->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (output->device_ == 0) {
    std::fprintf(stderr, "zelto-race: no audio device (%s); playing silently\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  output->deviceSamples_ = std::max<int>(obtained.samples, 1);
  SDL_PauseAudioDevice(output->device_, 0);
  return output;
}

AudioOutput::~AudioOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int AudioOutput::queuedSamples() const { return static_cast<int>(SDL_GetQueuedAudioSize(device_) / sizeof(int16_t)); }

void AudioOutput::play(const SoundEvent& event) {
  if (event.kind == SoundEvent::Kind::Bell) {
    if (!streaming_ && quiet()) schedule_.skipSilence(event.atMicros);
    renderer_.ringBell();
    return;
  }
  schedule_.add(event.kind == SoundEvent::Kind::Tone ? event.frequencyHz : 0, event.lengthUnits, event.atMicros);
}

void AudioOutput::renderUnit(int queuedAhead) {
  const bool wasSounding = renderer_.sounding();
  const size_t at = pending_.size();
  pending_.resize(at + ToneRenderer::kSamplesPerUnit);
  renderer_.render(pending_.data() + at, ToneRenderer::kSamplesPerUnit);
  if (!wasSounding && renderer_.sounding()) lastOnset_ = Onset{std::chrono::steady_clock::now(), queuedAhead};
}

void AudioOutput::queuePending() {
  if (pending_.empty()) return;
  SDL_QueueAudio(device_, pending_.data(), static_cast<Uint32>(pending_.size() * sizeof(int16_t)));
  pending_.clear();
}

void AudioOutput::feed(int64_t settledMicros) {
  constexpr int unit = ToneRenderer::kSamplesPerUnit;
  settledMicros_ = std::max(settledMicros_, settledMicros);
  settledMicros = settledMicros_;
  if (!renderer_.silent() || schedule_.playing()) {
    // Sounding: render on.
  } else {
    // Silence: pass over it, up to the next entry if it starts by then.
    schedule_.skipSilence(settledMicros);
    if (!schedule_.startsNext()) {
      streaming_ = false;
      return;
    }
  }
  int queued = queuedSamples();
  if (!streaming_) {
    // Sound after silence: a lead of silence first, the time the polls that follow have to keep
    // ahead of the device (an entry that follows another is known only once the clock reaches it).
    streaming_ = true;
    const int lead = leadSamples();
    if (queued < lead) {
      const std::vector<int16_t> silence(static_cast<size_t>(lead - queued), 0);
      SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(int16_t)));
      queued = lead;
    }
  }
  const int ahead = static_cast<int>(kAheadMicros * ToneRenderer::kSampleRateHz / 1000000);
  while (queued < ahead && schedule_.nextUnitKnown(settledMicros)) {
    renderUnit(queued);
    queued += unit;
    if (quiet()) {
      // The last tone has ramped down and the bell is over.
      streaming_ = false;
      break;
    }
  }
  queuePending();
}

int64_t AudioOutput::microsUntilNeeded(int64_t nowMicros) const {
  if (!streaming_) return Wait::kNever;
  if (!schedule_.nextUnitKnown(settledMicros_)) {
    // The next unit is settled once the player has passed it by the follow-on time.
    return std::max<int64_t>(schedule_.gridMicros() + kFollowOnMicros - nowMicros, 0);
  }
  // When the queue is down to the refill level.
  const int queued = queuedSamples();
  return int64_t{std::max(queued - refillSamples(), 0)} * 1000000 / ToneRenderer::kSampleRateHz;
}

}  // namespace platform::sdl

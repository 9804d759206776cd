#include "platform/sdl/private/audio_output.h"

#include "platform/sdl/private/alsa_messages.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform::sdl {

std::unique_ptr<AudioOutput> AudioOutput::open(int volume, bool quiet) {
  silenceAlsaMessages();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (!quiet) std::fprintf(stderr, "zelto-race: no audio (%s); playing silently\n", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<AudioOutput> output(new AudioOutput(volume));
  SDL_AudioSpec wanted{};
  wanted.freq = sound::ToneStream::kSampleRateHz;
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
    if (!quiet) std::fprintf(stderr, "zelto-race: no audio device (%s); playing silently\n", SDL_GetError());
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

void AudioOutput::feed(int64_t settledMicros) { stream_.feed(settledMicros, *this); }

void AudioOutput::begin(bool afterSilence) {
  queued_ = queuedSamples();
  if (!afterSilence) return;
  // Sound after silence: a lead of silence first, the time the polls that follow have to keep
  // ahead of the device (an entry that follows another is known only once the clock reaches it).
  const int lead = leadSamples();
  if (queued_ < lead) {
    const std::vector<int16_t> silence(static_cast<size_t>(lead - queued_), 0);
    SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(int16_t)));
    queued_ = lead;
  }
}

bool AudioOutput::hasRoom() {
  return queued_ < static_cast<int>(kAheadMicros * sound::ToneStream::kSampleRateHz / 1000000);
}

void AudioOutput::write(std::span<const int16_t> unit, bool toneStarts) {
  if (toneStarts) lastOnset_ = Onset{std::chrono::steady_clock::now(), queued_};
  pending_.insert(pending_.end(), unit.begin(), unit.end());
  queued_ += static_cast<int>(unit.size());
}

void AudioOutput::end() {
  if (pending_.empty()) return;
  SDL_QueueAudio(device_, pending_.data(), static_cast<Uint32>(pending_.size() * sizeof(int16_t)));
  pending_.clear();
}

int64_t AudioOutput::microsUntilNeeded(int64_t nowMicros) const {
  if (!stream_.streaming()) return Wait::kNever;
  if (!stream_.nextUnitKnown()) {
    // The next unit is settled once the player has passed it by the follow-on time.
    return std::max<int64_t>(stream_.nextUnitKnownAtMicros() - nowMicros, 0);
  }
  // When the queue is down to the refill level.
  const int queued = queuedSamples();
  return int64_t{std::max(queued - refillSamples(), 0)} * 1000000 / sound::ToneStream::kSampleRateHz;
}

}  // namespace platform::sdl

#pragma once
// The SDL audio device: 48 kHz mono, a device buffer of 128 samples (2.7 ms), fed from the
// program's own thread through SDL's audio queue with the entries the console's sound player reports.
//
// The player runs on the clock and reports each entry as it starts; an entry that follows another
// is reported once the clock has reached its start, which can be a moment after the device would
// need it. So the output stays a little behind the player: a tone that starts after silence is
// queued behind a lead of silence, and from then on the output renders what is certain (the
// entries known, and silence only where the player has passed by its follow-on time) as the polls
// come. A reported entry's length is known, so it is rendered ahead as far as it goes (up to
// kAheadMicros): the program has nothing to feed until it ends.
// An entry the player starts straight after another is thus rendered straight after it, and the
// program's waits on the player keep step with what is heard, the lead ahead of it.
// While nothing sounds nothing is queued: the device plays its empty queue as silence.
//
// What is heard trails the call by the lead and a device buffer; a follow-on entry may come as late
// as the lead less a device buffer (the device takes a whole buffer at a time). So the lead is the
// follow-on time plus the device's buffer, and a small buffer gives both: behind SDL's disk
// driver's 3 ms buffer the lead is 8 ms, heard 11 ms after the call, with 5 ms for the program to
// be late.
#include <SDL2/SDL_audio.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/shared/sound/tone_stream.h"

namespace platform::sdl {

class AudioOutput : private sound::ToneSink {
 public:
  static constexpr int kDeviceSamples = 128;
  static constexpr int kDiskDriverSamples = 144;  // see open()
  // How late the program may queue a tone after the last one ended and still follow it without a
  // gap (the sound player's follow-on time); the lead of silence is this plus the device buffer.
  static constexpr int64_t kFollowOnMicros = kSpeakerFollowOnMicros;
  static constexpr int kFollowOnSamples = static_cast<int>(kFollowOnMicros * sound::ToneStream::kSampleRateHz / 1000000);
  // Certain sound is rendered up to this far ahead of the device; a bell rung meanwhile comes after it.
  static constexpr int64_t kAheadMicros = 40000;

  // Opens the device and starts it at `volume` (0-100); nullptr, with the reason on standard
  // error unless `quiet`, when there is none.
  static std::unique_ptr<AudioOutput> open(int volume = sound::ToneRenderer::kDefaultVolume, bool quiet = false);
  ~AudioOutput() override;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Holds the device where it is (a paused device plays silence and keeps its queue), or lets it go on.
  void setPaused(bool paused) { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }
  // An entry (tone or rest) as the player started it, or the bell.
  void play(const SoundEvent& event) { stream_.play(event); }
  // Tops the queue up with what is certain once the player has reported everything that starts by
  // `settledMicros`.
  void feed(int64_t settledMicros);
  // How long after `nowMicros` (on the player's clock) the queue needs feeding again;
  // Wait::kNever while nothing sounds.
  int64_t microsUntilNeeded(int64_t nowMicros) const;

  // The last tone that began after silence: when its first unit was rendered, and how much sound
  // was queued before it then (for latency measurements).
  struct Onset {
    std::chrono::steady_clock::time_point renderedAt;
    int queuedAheadSamples = 0;
  };
  std::optional<Onset> lastOnset() const { return lastOnset_; }
  int deviceSamples() const { return deviceSamples_; }
  // Sound is still to be rendered, or waits in SDL's queue for the device.
  bool busy() const { return stream_.streaming() || queuedSamples() > 0; }
  // The silence queued ahead of a tone that starts after silence.
  int leadSamples() const { return kFollowOnSamples + deviceSamples_; }

 private:
  explicit AudioOutput(int volume) : stream_(kFollowOnMicros, volume) {}
  int queuedSamples() const;
  // The queue is topped up when it has fallen to the lead: the wake-up that refills it may come as
  // late as a follow-on entry may.
  int refillSamples() const { return leadSamples(); }

  // The stream's sink: SDL's queue, with the rendered units handed to it in one go at the end.
  void begin(bool afterSilence) override;
  bool hasRoom() override;
  void write(std::span<const int16_t> unit, bool toneStarts) override;
  void end() override;

  sound::ToneStream stream_;
  SDL_AudioDeviceID device_ = 0;
  int deviceSamples_ = kDeviceSamples;
  int queued_ = 0;  // samples queued and pending, during a feed
  std::optional<Onset> lastOnset_;
  std::vector<int16_t> pending_;  // rendered, not yet queued
};

}  // namespace platform::sdl

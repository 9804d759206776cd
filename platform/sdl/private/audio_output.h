#pragma once
// The SDL audio device: 48 kHz mono, a device buffer of 256 samples, fed from the program's own
// thread through SDL's audio queue with the entries the console's sound player reports.
//
// The player runs on the clock and reports each entry as it starts; an entry that follows another
// is reported once the clock has reached its start, which can be a moment after the device would
// need it. So the output stays a little behind the player: a tone that starts after silence is
// queued behind a lead of silence, and from then on the output renders what is certain (the
// entries known, and silence only where the player has passed by its follow-on time) as the polls
// come.
// An entry the player starts straight after another is thus rendered straight after it, and the
// program's waits on the player keep step with what is heard, the lead ahead of it.
// While nothing sounds nothing is queued: the device plays its empty queue as silence.
#include <SDL2/SDL_audio.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/sound/tone_renderer.h"
#include "platform/shared/sound/tone_schedule.h"

namespace platform::sdl {

class AudioOutput {
 public:
  static constexpr int kDeviceSamples = 256;
  static constexpr int kDiskDriverSamples = 240;  // see open()
  // The silence queued ahead of a tone that starts after silence.
  static constexpr int kLeadUnits = 4;
  // How late the program may queue a tone after the last one ended and still follow it without a
  // gap (the sound player's follow-on time): the lead less the device buffer it must leave.
  static constexpr int64_t kFollowOnMicros = kLeadUnits * 2500 - int64_t{kDeviceSamples} * 1000000 / 48000;
  // Certain sound is rendered this far beyond the refill level.
  static constexpr int kAheadUnits = 4;

  // Opens the device and starts it at `volume` (0-100); nullptr, with the reason on standard
  // error, when there is none.
  static std::unique_ptr<AudioOutput> open(int volume = ToneRenderer::kDefaultVolume);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Holds the device where it is (a paused device plays silence and keeps its queue), or lets it go on.
  void setPaused(bool paused) { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }
  // An entry (tone or rest) as the player started it, or the bell.
  void play(const SoundEvent& event);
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

 private:
  AudioOutput() = default;
  int queuedSamples() const;
  // The queue is topped up when it has fallen to two device buffers: the device takes one at a
  // time, and the wake-up that refills it may come a little late.
  int refillSamples() const { return 2 * deviceSamples_; }
  void renderUnit();
  // Nothing plays or waits to play.
  bool quiet() const { return renderer_.silent() && !schedule_.playing() && !schedule_.startsNext(); }

  ToneSchedule schedule_{kFollowOnMicros};
  ToneRenderer renderer_{&schedule_};
  SDL_AudioDeviceID device_ = 0;
  int deviceSamples_ = kDeviceSamples;
  bool streaming_ = false;  // the queue is being kept topped up
  int64_t settledMicros_ = 0;
  std::optional<Onset> lastOnset_;
  std::vector<int16_t> unit_ = std::vector<int16_t>(ToneRenderer::kSamplesPerUnit);
};

}  // namespace platform::sdl

#pragma once
// The SDL audio device: 48 kHz mono, a device buffer of 256 samples, fed from the program's own
// thread through SDL's audio queue.
//
// Why not SDL's callback: the callback renders a whole buffer (several units) at once, so the
// player steps past the last unit of a tone before the program, which queues the next tone only
// once the last unit has begun, has had a chance to look. Tones meant to follow each other without
// a gap (the hoof beats, the sirens' 3-unit tones) then get a gap of up to a buffer. Fed from the
// polls instead, the player takes one unit per poll while a tone sounds, and the program sees every
// unit before the next is taken; the queue is kept a few units ahead of the device.
#include <SDL2/SDL_audio.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/tone_renderer.h"

namespace platform::sdl {

class AudioOutput {
 public:
  static constexpr int kDeviceSamples = 256;
  // Kept queued beyond the device's next turn.
  static constexpr int kAheadUnits = 4;

  // Opens the device and starts it; nullptr, with the reason on standard error, when there is none.
  static std::unique_ptr<AudioOutput> open(SoundSource* source);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Tops the queue up. While a tone sounds it takes at most `soundingUnits` units (more only if the
  // device would run dry): one from a keyboard poll, after which the program looks at the player;
  // none from an idle wait, which a poll follows; any number in a sleep, which the program cannot
  // look into anyway. Silence is filled up in one go.
  void feed(int soundingUnits);
  // How long the program may wait before the queue needs feeding.
  int64_t microsUntilNeeded() const;
  void ringBell() { renderer_.ringBell(); }

  // The last tone that began after silence: when its first unit was rendered, and how much sound
  // was queued before it then (for latency measurements).
  struct Onset {
    std::chrono::steady_clock::time_point renderedAt;
    int queuedAheadSamples = 0;
  };
  std::optional<Onset> lastOnset() const { return lastOnset_; }
  int deviceSamples() const { return deviceSamples_; }

 private:
  explicit AudioOutput(SoundSource* source) : renderer_(source) {}
  int queuedSamples() const;
  void renderUnit();

  ToneRenderer renderer_;
  SDL_AudioDeviceID device_ = 0;
  int deviceSamples_ = kDeviceSamples;
  std::optional<Onset> lastOnset_;
  std::vector<int16_t> unit_ = std::vector<int16_t>(ToneRenderer::kSamplesPerUnit);
};

}  // namespace platform::sdl

#pragma once
// The speaker as samples: steps the sound player once every unit of rendered sound and renders a
// square wave at the unit's frequency, plus the bell. No SDL here, so it runs in tests as is.
#include <atomic>
#include <cstdint>

#include "platform/platform.h"

namespace platform::sdl {

class ToneRenderer {
 public:
  static constexpr int kSampleRateHz = 48000;
  static constexpr int kSamplesPerUnit = kSampleRateHz / 400;
  static constexpr int kAmplitude = 5000;  // of 32767: a gentle volume
  // Tone starts and ends are ramped over this many samples so that no edge clicks.
  static constexpr int kRampSamples = 48;
  static constexpr int kBellFrequencyHz = 800;
  static constexpr int kBellSamples = kSampleRateHz / 10;
  // Above this the square wave would only fold back as noise; such tones are inaudible anyway.
  static constexpr int kHighestFrequencyHz = 20000;

  // `source` may be null: the speaker then stays silent apart from the bell.
  explicit ToneRenderer(SoundSource* source) : source_(source) {}

  // Renders `count` mono samples.
  void render(int16_t* out, int count);
  // The last unit rendered had a tone.
  bool sounding() const { return frequencyHz_ != 0; }

  // Rings the bell (from any thread); a bell rung while one sounds starts it again.
  void ringBell() { bellRequests_.fetch_add(1, std::memory_order_relaxed); }

 private:
  SoundSource* source_;
  int samplesLeftInUnit_ = 0;
  int frequencyHz_ = 0;  // the unit's frequency (0: silence)
  int wavePhaseHz_ = 0;  // the frequency the wave runs at; kept through a ramp down
  double phase_ = 0;     // 0-1, continuous across tones
  int gain_ = 0;         // 0 to kRampSamples
  std::atomic<int> bellRequests_{0};
  int bellRequestsSeen_ = 0;
  int bellSamplesLeft_ = 0;
  double bellPhase_ = 0;
};

}  // namespace platform::sdl

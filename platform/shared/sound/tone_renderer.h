#pragma once
// The speaker as samples: takes the frequency of each unit of sound from a UnitSource once every
// 120 samples and renders a square wave at it, plus the bell.
#include <cstdint>

namespace platform::sound {

// Where the renderer takes its units from.
class UnitSource {
 public:
  virtual ~UnitSource() = default;
  // The frequency of the next unit of 1/400 s (0: silence).
  virtual int nextUnit() = 0;
};

class ToneRenderer {
 public:
  static constexpr int kSampleRateHz = 48000;
  static constexpr int kSamplesPerUnit = kSampleRateHz / 400;
  static constexpr int kAmplitude = 5000;  // of 32767 at the default volume: a gentle level
  static constexpr int kDefaultVolume = 50;  // of 100; 100 is twice as loud
  // Tone starts and ends are ramped over this many samples so that no edge clicks.
  static constexpr int kRampSamples = 48;
  static constexpr int kBellFrequencyHz = 800;
  static constexpr int kBellSamples = kSampleRateHz / 10;
  // Above this the square wave would only fold back as noise; such tones are inaudible anyway.
  static constexpr int kHighestFrequencyHz = 20000;

  // `source` may be null: the speaker then stays silent apart from the bell.
  explicit ToneRenderer(UnitSource* source) : source_(source) {}

  // Renders `count` mono samples.
  void render(int16_t* out, int count);
  // The last unit rendered had a tone.
  bool sounding() const { return frequencyHz_ != 0; }
  // Nothing comes out: no tone, no ramp, no bell.
  bool silent() const { return gain_ == 0 && frequencyHz_ == 0 && bellSamplesLeft_ == 0; }
  // At a unit's boundary: the next sample rendered takes a new unit from the source.
  bool atUnitStart() const { return samplesLeftInUnit_ == 0; }

  // Loudness from 0 (nothing comes out, though the units are taken all the same) to 100.
  void setVolume(int percent) { amplitude_ = kAmplitude * percent / kDefaultVolume; }
  // Rings the bell from the next sample on; a bell rung while one sounds starts it again.
  void ringBell() { bellSamplesLeft_ = kBellSamples; }

 private:
  UnitSource* source_;
  int samplesLeftInUnit_ = 0;
  int frequencyHz_ = 0;  // the unit's frequency (0: silence)
  int wavePhaseHz_ = 0;  // the frequency the wave runs at; kept through a ramp down
  double phase_ = 0;     // 0-1, continuous across tones
  int gain_ = 0;         // 0 to kRampSamples
  int amplitude_ = kAmplitude;
  int bellSamplesLeft_ = 0;
  double bellPhase_ = 0;
};

}  // namespace platform::sound

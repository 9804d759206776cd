/*
 * Mixes a square-wave tone and the bell into 16-bit samples, one sample per turn of the loop. What
 * carries over (units, gain, phases) lives in the renderer, so a caller may split its rendering at
 * any sample.
 */
#include "platform/shared/sound/tone_renderer.h"

#include <algorithm>

namespace platform::sound {

namespace {

double square(double phase) { return phase < 0.5 ? 1.0 : -1.0; }

double advance(double phase, int frequencyHz) {
  phase += static_cast<double>(frequencyHz) / ToneRenderer::kSampleRateHz;
  return phase - static_cast<int>(phase);
}

}  // namespace

void ToneRenderer::render(int16_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (samplesLeftInUnit_ == 0) {
      int frequency = source_ ? source_->nextUnit() : 0;
      frequencyHz_ = frequency > kHighestFrequencyHz ? 0 : frequency;
      samplesLeftInUnit_ = kSamplesPerUnit;
    }
    --samplesLeftInUnit_;
    // The wave keeps its phase from tone to tone; only its gain ramps, at starts and ends.
    if (frequencyHz_ != 0) {
      wavePhaseHz_ = frequencyHz_;
      // Counts up to 48 in steps of one, so a tone reaches full level after 1 ms.
      gain_ = std::min(gain_ + 1, kRampSamples);
    } else {
      gain_ = std::max(gain_ - 1, 0);
    }
    double sample = 0;
    if (gain_ > 0) {
      sample = square(phase_) * amplitude_ * gain_ / kRampSamples;
      phase_ = advance(phase_, wavePhaseHz_);
    }
    if (bellSamplesLeft_ > 0) {
      // The bell's own ramp, the smallest of three: 1 on the first sample, 48 from the 48th on, 1
      // again on the last.
      const int edge = std::min({kBellSamples - bellSamplesLeft_ + 1, bellSamplesLeft_, kRampSamples});
      sample += square(bellPhase_) * amplitude_ * edge / kRampSamples;
      bellPhase_ = advance(bellPhase_, kBellFrequencyHz);
      --bellSamplesLeft_;
    }
    out[i] = static_cast<int16_t>(std::clamp(sample, -32767.0, 32767.0));
  }
}

}  // namespace platform::sound

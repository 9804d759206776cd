#pragma once
// The speaker's sound as a stream of rendered units for a backend's audio output: the entries the
// console's player reports go on a tone schedule, and what is certain of them is rendered, a unit
// of 120 samples at a time, into the backend's sink while the sink has room. While nothing sounds
// nothing is rendered. Knows no audio system: the window's SDL queue, the page's worklet and any
// other output are sinks.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/sound/tone_renderer.h"
#include "platform/shared/sound/tone_schedule.h"

namespace platform::sound {

// A backend's audio output as the stream sees it.
class ToneSink {
 public:
  virtual ~ToneSink() = default;
  // Rendering begins for this feed; `afterSilence`: the first unit follows silence that was not
  // rendered (the output places it ahead of what plays now); otherwise it follows the last unit
  // written.
  virtual void begin(bool afterSilence) = 0;
  // The output has room for another unit.
  virtual bool hasRoom() = 0;
  // The next unit; `toneStarts`: its tone is the first after silence.
  virtual void write(std::span<const int16_t> unit, bool toneStarts) = 0;
  // Rendering ends for this feed.
  virtual void end() {}
};

class ToneStream {
 public:
  static constexpr int kSampleRateHz = ToneRenderer::kSampleRateHz;
  static constexpr int kSamplesPerUnit = ToneRenderer::kSamplesPerUnit;

  // `followOnMicros`: the backend's follow-on time (Platform::soundFollowOnMicros).
  explicit ToneStream(int64_t followOnMicros, int volume = ToneRenderer::kDefaultVolume);
  ToneStream(const ToneStream&) = delete;
  ToneStream& operator=(const ToneStream&) = delete;

  // An entry (tone or rest) as the player started it, or the bell.
  void play(const SoundEvent& event);
  // Renders into `sink` what is certain once the player has reported every entry that starts by
  // `settledMicros`.
  void feed(int64_t settledMicros, ToneSink& sink);

  // Units are being rendered ahead of the output.
  bool streaming() const { return streaming_; }
  // The next unit is certain already (else it is once the player has passed nextUnitKnownAtMicros()).
  bool nextUnitKnown() const { return schedule_.nextUnitKnown(settledMicros_); }
  int64_t nextUnitKnownAtMicros() const { return schedule_.knownAtMicros(); }

 private:
  // Nothing plays or waits to play.
  bool quiet() const { return renderer_.silent() && !schedule_.playing() && !schedule_.startsNext(); }

  ToneSchedule schedule_;
  ToneRenderer renderer_{&schedule_};
  bool streaming_ = false;
  int64_t settledMicros_ = 0;
  int64_t renderedToMicros_ = INT64_MIN;  // the grid's time after the last unit rendered
  std::vector<int16_t> unit_ = std::vector<int16_t>(kSamplesPerUnit);
};

}  // namespace platform::sound

#include "platform/shared/sound/tone_stream.h"

#include <algorithm>

namespace platform::sound {

ToneStream::ToneStream(int64_t followOnMicros, int volume) : schedule_(followOnMicros) { renderer_.setVolume(volume); }

void ToneStream::play(const SoundEvent& event) {
  if (event.kind == SoundEvent::Kind::Bell) {
    if (!streaming_ && quiet()) schedule_.skipSilence(event.atMicros);
    renderer_.ringBell();
    return;
  }
  schedule_.add(event.kind == SoundEvent::Kind::Tone ? event.frequencyHz : 0, event.lengthUnits, event.atMicros);
}

void ToneStream::feed(int64_t settledMicros, ToneSink& sink) {
  settledMicros_ = std::max(settledMicros_, settledMicros);
  if (renderer_.silent() && !schedule_.playing()) {
    // Silence: pass over it, up to the next entry if it starts by then.
    schedule_.skipSilence(settledMicros_);
    if (!schedule_.startsNext()) {
      streaming_ = false;
      return;
    }
  }
  // A stream that went quiet and takes up an entry at the very unit where it stopped (one the
  // player started within its follow-on time) goes on without a break: only a grid that passed
  // over silence starts after silence.
  sink.begin(!streaming_ && schedule_.gridMicros() != renderedToMicros_);
  streaming_ = true;
  while (sink.hasRoom() && schedule_.nextUnitKnown(settledMicros_)) {
    const bool wasSounding = renderer_.sounding();
    renderer_.render(unit_.data(), kSamplesPerUnit);
    renderedToMicros_ = schedule_.gridMicros();
    sink.write(unit_, !wasSounding && renderer_.sounding());
    if (quiet()) {
      // The last tone has ramped down and the bell is over.
      streaming_ = false;
      break;
    }
  }
  sink.end();
}

}  // namespace platform::sound

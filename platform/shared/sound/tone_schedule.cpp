#include "platform/shared/sound/tone_schedule.h"

#include <algorithm>

namespace platform::sound {

void ToneSchedule::add(int frequencyHz, int lengthUnits, int64_t atMicros) {
  if (lengthUnits > 0) entries_.push_back({frequencyHz, lengthUnits, atMicros});
}

bool ToneSchedule::nextUnitKnown(int64_t settledMicros) const {
  // Entries are reported in the order they start, so once one is known nothing can come before it.
  return unitsLeft_ > 0 || !entries_.empty() || knownAtMicros() <= settledMicros;
}

void ToneSchedule::skipSilence(int64_t settledMicros) {
  if (unitsLeft_ > 0) return;
  // Nothing can come before an entry already known; without one, silence is certain up to where
  // the player has passed by its follow-on time.
  const int64_t to = entries_.empty() ? settledMicros - followOnMicros_ : entries_.front().atMicros;
  gridMicros_ = std::max(gridMicros_, to);
}

int ToneSchedule::nextUnit() {
  if (unitsLeft_ == 0 && startsNext()) {
    // Straight after the entry before it, or late by less than a unit after silence.
    frequencyHz_ = entries_.front().frequencyHz;
    unitsLeft_ = entries_.front().lengthUnits;
    entries_.pop_front();
  }
  gridMicros_ += kMicrosPerUnit;
  if (unitsLeft_ == 0) return 0;
  --unitsLeft_;
  return frequencyHz_;
}

}  // namespace platform::sound

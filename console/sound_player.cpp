// The sound player: a queue worked through one unit of 1/400 s at a time, on the clock.
#include "console/sound_player.h"

#include <algorithm>

namespace console {

bool SoundPlayer::startNext() {
  if (queue_.empty()) {
    playing_ = false;
    unitsLeft_ = 0;
    return false;
  }
  current_ = queue_.front();
  queue_.pop_front();
  playing_ = true;
  unitsLeft_ = current_.lengthUnits;
  return true;
}

void SoundPlayer::reportStart(int64_t atMicros) {
  using Kind = platform::SoundEvent::Kind;
  platform_.soundEvent({current_.frequencyHz == 0 ? Kind::Rest : Kind::Tone, current_.frequencyHz,
                        current_.lengthUnits, atMicros});
}

void SoundPlayer::advanceTo(int64_t nowMicros) {
  clockMicros_ = std::max(clockMicros_, nowMicros);
  while (playing_ && nextUnitMicros_ <= nowMicros) {
    if (unitsLeft_ > 0) {
      // Units inside one entry change nothing that shows: pass them in one go.
      const int64_t due = (nowMicros - nextUnitMicros_) / kMicrosPerUnit + 1;
      const int64_t taken = std::min<int64_t>(due, unitsLeft_);
      unitsLeft_ -= static_cast<int>(taken);
      nextUnitMicros_ += taken * kMicrosPerUnit;
      continue;
    }
    // The step at nextUnitMicros_ ends the current entry; the next follows without a gap.
    const int64_t stepMicros = nextUnitMicros_;
    if (!startNext()) {
      silentSinceMicros_ = stepMicros;
      break;
    }
    --unitsLeft_;
    nextUnitMicros_ = stepMicros + kMicrosPerUnit;
    reportStart(stepMicros);
  }
}

bool SoundPlayer::tryEnqueue(const SoundEntry& entry, int64_t nowMicros) {
  if (entry.lengthUnits < 1) return true;  // an entry of no length sounds nothing
  advanceTo(nowMicros);
  // The entry being played is the queue's head and keeps its place until its last unit is over.
  if (queue_.size() + (playing_ ? 1 : 0) >= kQueueCapacity) return false;
  queue_.push_back(entry);
  if (!playing_) {
    // An idle player starts at once; never before the silence that ended the last entry, and right
    // after that entry when the program came late by no more than the follow-on time.
    const bool followsOn = everPlayed_ && nowMicros - silentSinceMicros_ <= followOnMicros_;
    const int64_t startMicros = followsOn ? silentSinceMicros_ : std::max(nowMicros, silentSinceMicros_);
    everPlayed_ = true;
    startNext();
    --unitsLeft_;
    nextUnitMicros_ = startMicros + kMicrosPerUnit;
    reportStart(startMicros);
  }
  return true;
}

int64_t SoundPlayer::nextChangeMicros() const {
  if (!playing_) return platform::Wait::kNever;
  return nextUnitMicros_ + int64_t{std::max(unitsLeft_ - 1, 0)} * kMicrosPerUnit;
}

}  // namespace console

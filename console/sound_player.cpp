// The sound player: a queue worked through one unit of 1/400 s at a time.
#include "console/sound_player.h"

#include <algorithm>

namespace console {

SoundPlayer::SoundPlayer(platform::Platform& platform) : platform_(platform) {
  // Last, so that an audio thread started here finds every member ready.
  clockDriven_ = !platform_.attachSound(this);
}

SoundPlayer::~SoundPlayer() {
  // The audio callback must not reach a player that is gone.
  if (!clockDriven_) platform_.attachSound(nullptr);
}

std::unique_lock<std::mutex> SoundPlayer::guard() const {
  // Driven by the clock, the player has no audio thread beside the program: no lock is needed.
  return clockDriven_ ? std::unique_lock<std::mutex>() : std::unique_lock<std::mutex>(mutex_);
}

bool SoundPlayer::startNextLocked() {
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

int SoundPlayer::stepUnit() {
  std::lock_guard lock(mutex_);
  if (!playing_ || unitsLeft_ == 0) {
    if (!startNextLocked()) return 0;
  }
  --unitsLeft_;
  return current_.frequencyHz;
}

void SoundPlayer::noteStartLocked(int64_t atMicros) {
  using Kind = platform::SoundEvent::Kind;
  pendingStarts_.push_back({current_.frequencyHz == 0 ? Kind::Rest : Kind::Tone, current_.frequencyHz,
                            current_.lengthUnits, atMicros});
}

void SoundPlayer::advanceLocked(int64_t nowMicros) {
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
    if (!startNextLocked()) {
      silentSinceMicros_ = stepMicros;
      break;
    }
    noteStartLocked(stepMicros);
    --unitsLeft_;
    nextUnitMicros_ = stepMicros + kMicrosPerUnit;
  }
}

void SoundPlayer::reportStarts() {
  std::vector<platform::SoundEvent> starts;
  {
    const auto lock = guard();
    if (pendingStarts_.empty()) return;
    starts.swap(pendingStarts_);
  }
  for (const platform::SoundEvent& event : starts) platform_.soundEvent(event);
}

void SoundPlayer::advanceTo(int64_t nowMicros) {
  if (!clockDriven_) return;
  {
    const auto lock = guard();
    advanceLocked(nowMicros);
  }
  reportStarts();
}

bool SoundPlayer::tryEnqueue(const SoundEntry& entry, int64_t nowMicros) {
  if (entry.lengthUnits < 1) return true;  // an entry of no length sounds nothing
  {
    const auto lock = guard();
    if (clockDriven_) advanceLocked(nowMicros);
    // The entry being played is the queue's head and keeps its place until its last unit is over.
    if (queue_.size() + (playing_ ? 1 : 0) >= kQueueCapacity) return false;
    queue_.push_back(entry);
    if (clockDriven_ && !playing_) {
      // An idle player starts at once; never before the silence that ended the last entry.
      const int64_t startMicros = std::max(nowMicros, silentSinceMicros_);
      startNextLocked();
      noteStartLocked(startMicros);
      --unitsLeft_;
      nextUnitMicros_ = startMicros + kMicrosPerUnit;
    }
    // Audio-driven, the callback starts it at the next unit it asks for.
  }
  if (clockDriven_) reportStarts();
  return true;
}

int64_t SoundPlayer::clockMicros() const {
  const auto lock = guard();
  return clockMicros_;
}

bool SoundPlayer::idle() const {
  const auto lock = guard();
  return !playing_ && queue_.empty();
}

bool SoundPlayer::finishedQueued() const {
  const auto lock = guard();
  return queue_.empty() && (!playing_ || unitsLeft_ == 0);
}

}  // namespace console

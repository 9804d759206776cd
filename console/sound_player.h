#pragma once
// The background sound player and its queue of 38 entries. It is stepped one unit (1/400 s) at a
// time, either by an audio backend from its callback or by the console from the clock; the queue
// is the only state shared between the two sides and is guarded by a mutex.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/platform.h"

namespace console {

inline constexpr int64_t kMicrosPerUnit = 2500;

struct SoundEntry {
  int frequencyHz = 0;  // 0: silence
  int lengthUnits = 0;  // 1-65535
};

class SoundPlayer : public platform::SoundSource {
 public:
  static constexpr size_t kQueueCapacity = 38;

  explicit SoundPlayer(platform::Platform& platform);

  // Program side. Puts an entry into the queue; false when the queue is full.
  bool tryEnqueue(const SoundEntry& entry, int64_t nowMicros);
  // No entry playing and none waiting.
  bool idle() const;
  // Nothing waiting and the entry being played is in its last unit (or the player is idle):
  // an entry queued now follows without a gap.
  bool finishedQueued() const;
  // Clock-driven mode only: steps every unit whose time has come by `nowMicros`.
  void advanceTo(int64_t nowMicros);
  bool clockDriven() const { return clockDriven_; }

  // Audio side (also called by advanceTo).
  int stepUnit() override;

 private:
  int stepUnitLocked(int64_t unitStartMicros);

  platform::Platform& platform_;
  bool clockDriven_ = true;
  mutable std::mutex mutex_;
  std::deque<SoundEntry> queue_;
  bool playing_ = false;
  SoundEntry current_{};
  int unitsLeft_ = 0;          // units of the current entry not yet started
  int64_t nextUnitMicros_ = 0;  // clock-driven: when the next unit starts
};

}  // namespace console

#pragma once
// The background sound player and its queue of 38 entries. It is stepped one unit (1/400 s) at a
// time, either by an audio backend from its callback or by the console from the clock; the queue
// is the only state shared between the two sides and is guarded by a mutex.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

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
  ~SoundPlayer() override;
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Program side. Puts an entry into the queue; false when the queue is full. Clock-driven, an
  // entry queued on an idle player starts at `nowMicros`.
  bool tryEnqueue(const SoundEntry& entry, int64_t nowMicros);
  // No entry playing and none waiting.
  bool idle() const;
  // Nothing waiting and the entry being played is in its last unit (or the player is idle):
  // an entry queued now follows without a gap.
  bool finishedQueued() const;
  // Clock-driven mode only: steps every unit whose time has come by `nowMicros`.
  void advanceTo(int64_t nowMicros);
  bool clockDriven() const { return clockDriven_; }
  // Clock-driven: the latest time the player was advanced to, the program's last look at the clock.
  int64_t clockMicros() const;

  // Audio side: starts the next unit and returns the frequency that sounds in it (0: silence).
  int stepUnit() override;

 private:
  // Called at a step where the current entry has used up its units (or none plays): takes the
  // next entry from the queue, or goes idle. Returns whether an entry started.
  bool startNextLocked();
  // Clock-driven: the entry that just started, for the platform's sound events.
  void noteStartLocked(int64_t atMicros);
  void advanceLocked(int64_t nowMicros);
  void reportStarts();

  platform::Platform& platform_;
  bool clockDriven_ = true;
  // The audio side always locks; the program's side only while an audio thread exists.
  std::unique_lock<std::mutex> guard() const;
  mutable std::mutex mutex_;
  std::deque<SoundEntry> queue_;  // entries waiting; the one playing is out of it but holds a place
  bool playing_ = false;
  SoundEntry current_{};
  int unitsLeft_ = 0;             // units of the current entry not yet started
  int64_t nextUnitMicros_ = 0;    // clock-driven: when the next unit starts
  int64_t silentSinceMicros_ = 0;  // clock-driven: when the player last went idle
  int64_t clockMicros_ = 0;        // clock-driven: the latest time advanced to
  std::vector<platform::SoundEvent> pendingStarts_;  // clock-driven: reported outside the lock
};

}  // namespace console

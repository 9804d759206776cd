#pragma once
// The background sound player and its queue of 38 entries. It runs on the platform clock: every
// reading of the clock steps it through the units (1/400 s) whose time has come, and it reports
// each entry to the platform as it starts, so that a backend with a speaker can play it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/platform.h"

namespace console {

inline constexpr int64_t kMicrosPerUnit = 2500;

struct SoundEntry {
  int frequencyHz = 0;  // 0: silence
  int lengthUnits = 0;  // 1-65535
};

class SoundPlayer {
 public:
  static constexpr size_t kQueueCapacity = 38;

  explicit SoundPlayer(platform::Platform& platform)
      : platform_(platform), followOnMicros_(platform.soundFollowOnMicros()) {}
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Puts an entry into the queue; false when the queue is full. An entry queued on an idle player
  // starts at `nowMicros`, or where the last entry ended if the player ran out no longer than the
  // platform's follow-on time before.
  bool tryEnqueue(const SoundEntry& entry, int64_t nowMicros);
  // No entry playing and none waiting.
  bool idle() const { return !playing_ && queue_.empty(); }
  // Nothing waiting and the entry being played is in its last unit (or the player is idle):
  // an entry queued now follows without a gap.
  bool finishedQueued() const { return queue_.empty() && (!playing_ || unitsLeft_ == 0); }
  // Steps every unit whose time has come by `nowMicros`.
  void advanceTo(int64_t nowMicros);
  // The latest time the player was advanced to, the program's last look at the clock.
  int64_t clockMicros() const { return clockMicros_; }
  // The next time at which idle(), finishedQueued() or the room in the queue can change: the start
  // of the last unit of the entry being played, or its end. platform::Wait::kNever while idle.
  int64_t nextChangeMicros() const;

 private:
  // Called at a step where the current entry has used up its units (or none plays): takes the
  // next entry from the queue, or goes idle. Returns whether an entry started.
  bool startNext();
  void reportStart(int64_t atMicros);

  platform::Platform& platform_;
  int64_t followOnMicros_ = 0;
  bool everPlayed_ = false;
  std::deque<SoundEntry> queue_;  // entries waiting; the one playing is out of it but holds a place
  bool playing_ = false;
  SoundEntry current_{};
  int unitsLeft_ = 0;              // units of the current entry not yet started
  int64_t nextUnitMicros_ = 0;     // when the next unit starts
  int64_t silentSinceMicros_ = 0;  // when the player last went idle
  int64_t clockMicros_ = 0;        // the latest time advanced to
};

}  // namespace console

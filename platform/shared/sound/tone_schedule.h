#pragma once
// The sound entries the console's player reported, laid out as units on a grid of 1/400 s for the
// renderer. Entries that follow one another in the player follow one another here without a gap;
// an entry that starts after silence starts at the first unit of the grid at or after its time.
#include <cstdint>
#include <deque>

#include "platform/shared/sound/tone_renderer.h"

namespace platform::sound {

class ToneSchedule : public UnitSource {
 public:
  static constexpr int64_t kMicrosPerUnit = 2500;

  // `followOnMicros`: how long after the player ran out an entry may still come to follow the last
  // one (the player's follow-on time); silence is certain only that long after the player passed it.
  explicit ToneSchedule(int64_t followOnMicros = 0) : followOnMicros_(followOnMicros) {}

  // An entry as the player started it (in the order they start; a rest has frequency 0).
  void add(int frequencyHz, int lengthUnits, int64_t atMicros);
  // Whether the next unit is already certain when the player has reported everything that starts by
  // `settledMicros`: an entry covers it, the next entry is known, or the player has passed it.
  bool nextUnitKnown(int64_t settledMicros) const;
  // An entry is being rendered.
  bool playing() const { return unitsLeft_ > 0; }
  // The next entry starts at the next unit.
  bool startsNext() const { return !entries_.empty() && entries_.front().atMicros <= gridMicros_; }
  // With no entry being rendered: moves the grid over silence up to the next entry's time, or
  // without one up to `settledMicros` less the follow-on time.
  void skipSilence(int64_t settledMicros);
  // The time of the next unit on the player's clock.
  int64_t gridMicros() const { return gridMicros_; }
  // When the player's clock must have passed for the next unit to be certain without an entry to
  // cover it: its time plus the follow-on time.
  int64_t knownAtMicros() const { return gridMicros_ + followOnMicros_; }

  int nextUnit() override;

 private:
  struct Entry {
    int frequencyHz;
    int lengthUnits;
    int64_t atMicros;
  };
  std::deque<Entry> entries_;  // reported, not yet begun
  int frequencyHz_ = 0;
  int unitsLeft_ = 0;  // of the entry being rendered
  int64_t gridMicros_ = 0;
  int64_t followOnMicros_;
};

}  // namespace platform::sound

/*
 * Answers the program from a list of recorded entries, with next_ and usedOfHead_ as the cursor
 * that clock readings, key polls and quit checks share and move on. A clock reading that finds
 * another kind of entry stops the replay, while a poll or quit check then gets the plain answer
 * and leaves the cursor alone. Once status_ is set, no more entries are used and each quit check
 * returns it. finish() then compares the end of the run with the End entry, unless the replay
 * stopped earlier.
 */
#include "platform/record/replay_platform.h"

#include <algorithm>
#include <utility>

namespace platform::record {

namespace {

constexpr uint8_t kEscape = 27;

std::string describe(const Entry* entry) {
  if (!entry) return "nothing more";
  switch (entry->kind) {
    case Entry::Kind::Clock:
      return "a clock reading";
    case Entry::Kind::Keys:
    case Entry::Kind::EmptyPolls:
      return "a key poll";
    case Entry::Kind::Quit:
    case Entry::Kind::QuietChecks:
      return "a quit check";
    case Entry::Kind::End:
      return "the end of the run";
  }
  return "an entry";
}

// The backend's keys go nowhere; its Esc ends the replay.
class EscapeWatch : public KeySink {
 public:
  // Stays set once Esc is seen, whatever keys follow in the same poll.
  void keyDown(const KeyEvent& key) override { escaped = escaped || key.character == kEscape; }
  bool escaped = false;
};

}  // namespace

ReplayPlatform::ReplayPlatform(Platform& inner, Recording recording, std::string name, Report report,
                               std::function<void(int64_t)> followClock)
    : ForwardingPlatform(inner), recording_(std::move(recording)), name_(std::move(name)), report_(std::move(report)),
      followClock_(std::move(followClock)), lastMicros_(recording_.startClockMicros) {}

// Needs a head entry with a count. An entry with count 5 stays the head for five calls; the fifth
// moves next_ on and resets usedOfHead_ for the next entry.
void ReplayPlatform::consumeCount() {
  if (++usedOfHead_ >= head()->count) {
    ++next_;
    usedOfHead_ = 0;
  }
}

// Looks past key and quit entries to the next clock entry without using anything up. With
// lastMicros_ 1000, differences {50, 70} and three readings used, 3 % 2 picks 70 and gives 1070.
// With no reading left, time stands still at lastMicros_.
int64_t ReplayPlatform::upcomingMicros() const {
  for (size_t i = next_; i < recording_.entries.size(); ++i) {
    const Entry& entry = recording_.entries[i];
    if (entry.kind != Entry::Kind::Clock) continue;
    const uint64_t used = i == next_ ? usedOfHead_ : 0;
    return lastMicros_ + entry.cycleMicros[used % entry.cycleMicros.size()];
  }
  return lastMicros_;
}

void ReplayPlatform::diverge(const std::string& asked) {
  // The first reason to stop stands, so a divergence is reported once at most.
  if (status_) return;
  status_ = kExitDiverged;
  const Entry* entry = head();
  report_("zelto-race: replay " + name_ + ": the game asked for " + asked + " where the recording holds " +
          describe(entry) + " (the entry at byte " + std::to_string(entry ? entry->offset : 0) +
          "); it was recorded by zelto-race " + recording_.programVersion);
}

int64_t ReplayPlatform::clockMicros() {
  const Entry* entry = head();
  // A missing entry sets status_ through diverge(), so entry is not null below the next check.
  if (!status_ && (!entry || entry->kind != Entry::Kind::Clock)) diverge("a clock reading");
  if (status_) {
    // The program is on its way out: its clock still moves, so no wait can hold it up.
    lastMicros_ += 1000;
    return lastMicros_;
  }
  const int64_t micros = lastMicros_ + entry->cycleMicros[usedOfHead_ % entry->cycleMicros.size()];
  consumeCount();
  lastMicros_ = micros;
  if (followClock_) {
    followClock_(micros);
    return micros;
  }
  // The first reading pins both clocks together without waiting. With origins 5000 recorded and
  // 200 on the backend, a later reading of 5300 waits for 500.
  if (!started_) {
    started_ = true;
    recordedOrigin_ = micros;
    innerOrigin_ = inner().clockMicros();
    return micros;
  }
  // As much time on the backend's clock as in the recorded run.
  const int64_t target = innerMicros(micros);
  // The clock is read again after each sleep, as one sleep may not reach the target. Asking for a
  // quit on each pass lets the viewer end a long wait.
  for (int64_t now = inner().clockMicros(); now < target; now = inner().clockMicros()) {
    if (auto status = inner().quitRequested()) {
      stopped_ = true;
      status_ = *status;
      break;
    }
    inner().sleepMicros(target - now);
  }
  return micros;
}

void ReplayPlatform::pollKeys(KeySink& sink) {
  // Moves the backend to the moment of this poll before it is asked for keys.
  if (followClock_) followClock_(upcomingMicros());
  EscapeWatch watch;
  inner().pollKeys(watch);
  if (watch.escaped && !status_) {
    stopped_ = true;
    status_ = 0;
  }
  // A stopped replay delivers no more recorded keys.
  if (status_) return;
  const Entry* entry = head();
  if (entry && entry->kind == Entry::Kind::Keys) {
    for (const KeyEvent& key : entry->keys) sink.keyDown(key);
    ++next_;
  } else if (entry && entry->kind == Entry::Kind::EmptyPolls) {
    consumeCount();
  }
}

void ReplayPlatform::idle(const Wait& wait) {
  if (followClock_) return;
  // The backend wakes for the next recorded reading at the latest: a wait that only a key could
  // end in the recorded run ends there by the recording.
  Wait paced = wait;
  // Both times are on the recorded clock, so the earlier is picked first and then mapped to the
  // backend's.
  paced.untilMicros = innerMicros(std::min(wait.untilMicros, upcomingMicros()));
  inner().idle(paced);
}

// The clock reading after the pause waits for the time it took in the recorded run.
void ReplayPlatform::sleepMicros(int64_t) {}

void ReplayPlatform::soundEvent(const SoundEvent& event) {
  SoundEvent shifted = event;
  if (!followClock_) shifted.atMicros = innerMicros(event.atMicros);
  inner().soundEvent(shifted);
}

void ReplayPlatform::feedAudio(int64_t settledMicros) {
  inner().feedAudio(followClock_ ? settledMicros : innerMicros(settledMicros));
}

std::optional<int> ReplayPlatform::quitRequested() {
  // The backend is asked even when a stop is already set, but the first status is kept.
  if (auto status = inner().quitRequested(); status && !status_) {
    stopped_ = true;
    status_ = *status;
  }
  if (stopFlag_ && *stopFlag_ && !status_) {
    stopped_ = true;
    status_ = 0;
  }
  if (status_) return status_;
  const Entry* entry = head();
  // status_ stays unset here: this quit belongs to the recorded run, so finish() must still
  // compare the end.
  if (entry && entry->kind == Entry::Kind::Quit) {
    ++next_;
    return entry->status;
  }
  if (entry && entry->kind == Entry::Kind::QuietChecks) consumeCount();
  return std::nullopt;
}

int ReplayPlatform::finish(int status, const std::string& state) {
  // A run cut short by the viewer has no recorded end to match, so its own status is returned.
  if (stopped_) return status;
  if (status_) return *status_;
  const Entry* entry = head();
  auto fail = [this, entry](const std::string& what) {
    report_("zelto-race: replay " + name_ + ": " + what + " (the entry at byte " +
            std::to_string(entry ? entry->offset : 0) + "); it was recorded by zelto-race " +
            recording_.programVersion);
    return kExitDiverged;
  };
  // End becomes the head only when all entries before it are used up, so even one unused reading
  // of a run fails here.
  if (!entry || entry->kind != Entry::Kind::End) return fail("the game ended where the recording goes on");
  if (entry->status != status)
    return fail("the game ended with status " + std::to_string(status) + ", the recorded run with " +
                std::to_string(entry->status));
  if (entry->state != state) return fail("the game ended in another state than the recorded run");
  return status;
}

}  // namespace platform::record

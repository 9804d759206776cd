#pragma once
// Plays a recording back: a platform that gives the program the recorded answers (clock readings,
// keys, quit requests) in the order it asks for them, over any backend that shows and plays what
// the program does.
//  [X] Real time (the window): each clock reading waits until as much time has passed on the
//      backend's clock as in the recorded run; the backend's keys do not reach the program, its
//      Esc or a quit request (window closed, signal) ends the replay.
//  [X] Virtual time (headless): the backend follows the recorded clock through `followClock`,
//      with no waiting at all.
//  [X] A program that asks for something other than what the recording holds next (another
//      program, another version) stops with one line naming the entry and exit status
//      kExitDiverged; so does a run that ends anywhere else or in another state.
#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/forwarding.h"
#include "platform/record/recording_format.h"

namespace platform::record {

inline constexpr int kExitDiverged = 14;

class ReplayPlatform : public ForwardingPlatform {
 public:
  // Takes the one line (no newline) that says why a replay stopped short; the caller shows it.
  // A function rather than a stream, so that a build without iostreams (the browser) can replay.
  using Report = std::function<void(const std::string& line)>;

  // `name` is the recording's file name for messages. With `followClock`, time is virtual: the
  // backend is told every moment the program reaches, before anything else happens then.
  ReplayPlatform(Platform& inner, Recording recording, std::string name, Report report,
                 std::function<void(int64_t)> followClock = {});

  // The recorded answers, and the backend's time mapped to the recorded run's; the display and
  // the rest pass on unchanged.
  int64_t clockMicros() override;
  void pollKeys(KeySink& sink) override;
  void idle(const Wait& wait) override;
  void sleepMicros(int64_t micros) override;
  void soundEvent(const SoundEvent& event) override;
  void feedAudio(int64_t settledMicros) override;
  std::optional<int> quitRequested() override;
  // The recorded backend's: the program must queue its sound as it did in the recorded run.
  int64_t soundFollowOnMicros() const override { return recording_.soundFollowOnMicros; }

  // A stop (a signal, the page) that ends the replay as Esc does; read at each quit check.
  void setStopFlag(const volatile std::sig_atomic_t* flag) { stopFlag_ = flag; }

  // The program ended with `status` and `state`: checks that the recording ends there too.
  // Returns the replay's exit status.
  int finish(int status, const std::string& state);
  // The viewer ended the replay (Esc, closed window) or the backend did.
  bool stopped() const { return stopped_; }
  // The time the last clock reading gave.
  int64_t lastMicros() const { return lastMicros_; }

 private:
  const Entry* head() const { return next_ < recording_.entries.size() ? &recording_.entries[next_] : nullptr; }
  void consumeCount();
  // The time of the reading the program will get next (the moment of a poll, for the backend).
  int64_t upcomingMicros() const;
  void diverge(const std::string& asked);
  // Real time: the backend's clock for a recorded moment.
  int64_t innerMicros(int64_t recordedMicros) const {
    return started_ ? recordedMicros - recordedOrigin_ + innerOrigin_ : recordedMicros;
  }

  Recording recording_;
  std::string name_;
  Report report_;
  std::function<void(int64_t)> followClock_;
  size_t next_ = 0;
  uint64_t usedOfHead_ = 0;  // of a run or a count
  int64_t lastMicros_ = 0;
  bool started_ = false;
  int64_t recordedOrigin_ = 0;
  int64_t innerOrigin_ = 0;
  std::optional<int> status_;  // the replay must end (diverged, stopped)
  const volatile std::sig_atomic_t* stopFlag_ = nullptr;
  bool stopped_ = false;
};

}  // namespace platform::record

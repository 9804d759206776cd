#pragma once
// The deterministic headless backend: a virtual clock, keys from a script, screen, sound and
// state dumps on an output stream. The program's --headless mode runs on it, and so does every
// test but the window's own: the scripted ones directly, the others on the tests' platform built
// on its clock (tests/support/test_platform.h).
//  [X] Virtual clock: +1 ms per key poll and per clock reading, sleeps pass their full length;
//      passes of a wait that repeat without change are jumped over with the same result.
//  [X] Keys from the script, delivered at the first poll at or after their time.
//  [X] Dumps: screen, attrs, pixels, png, sound, state; `until` on the screen's text.
//  [X] Sound: the entries the console's sound player reports, for the `sound` dump; no audio output.
// `until` searches the screen again only after present(), which the console calls whenever the
// display memory changed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/platform.h"

namespace platform::headless {

// The statuses a run ends with when a script command fails (quitRequested gives them).
inline constexpr int kStatusUntilTimedOut = 3;  // an `until` passed its limit
inline constexpr int kStatusPngFailed = 5;      // a `png` file could not be written

struct Script;  // parsed script, see script.h

class HeadlessPlatform : public Platform {
 public:
  // `startOfDayMicros`: the virtual clock's start, microseconds after midnight.
  HeadlessPlatform(std::shared_ptr<const Script> script, int64_t startOfDayMicros, std::ostream& out,
                   std::ostream& err);
  // The virtual clock alone, with no script: no key comes, nothing is written, and the run never
  // ends by itself. The tests' platforms are built on it and bring their own keys and ending.
  explicit HeadlessPlatform(int64_t startOfDayMicros);
  ~HeadlessPlatform() override;

  // On by default; off, the clock moves through every pass of every wait (for tests that compare).
  void setClockJumps(bool jumps);
  // The virtual time the clock has jumped over so far.
  int64_t jumpedMicros() const;

  // Supplies the `state` command's lines (name=value), set by the program that runs the game.
  void setStateProvider(std::function<std::string()> provider);

  int64_t clockMicros() override;
  void pollKeys(KeySink& sink) override;
  void idle(const Wait& wait) override;
  void sleepMicros(int64_t micros) override;
  void present(const Frame& frame) override;
  void refreshDisplay() override;
  void soundEvent(const SoundEvent& event) override;
  void feedAudio(int64_t settledMicros) override;
  std::optional<int> quitRequested() override;
  // No speaker: no entry is ever queued late.
  int64_t soundFollowOnMicros() const override { return 0; }
  // Nothing is shown: the run ends at once.
  void showLastScreen(int64_t) override {}

  // Virtual time since the run began.
  int64_t elapsedMicros() const;

  // For replays: from now on the clock is set from outside, to each moment the program reaches;
  // polls and readings no longer move it, and the end of the script no longer ends the run.
  void followClock(int64_t micros);
  // For replays that end before their script: the commands left run now, on the last screen, as
  // if their time had come (waits pass at once; an `until` looks at the screen once).
  void runRemaining();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::headless

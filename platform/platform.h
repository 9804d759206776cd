#pragma once
// The one seam between the console layer and the system. The console layer calls only this;
// a backend implements it and knows nothing of the console's internals or of the game. Every call
// is pure, so that a backend says what it does for each one; a platform that wraps another derives
// from ForwardingPlatform (platform/forwarding.h), which passes every call on.
#include <cstdint>
#include <optional>

#include "platform/frame.h"

namespace platform {

// Shift state at the moment a key goes down.
enum ShiftBits : uint8_t { kShift = 1, kCtrl = 2, kAlt = 4, kNumLock = 8, kCapsLock = 16 };

// One key press. A key that carries a character has it in `character` (1-255, code page 437);
// a key without one (cursor keys, function keys, Break) has character 0 and its scan code.
struct KeyEvent {
  uint8_t character = 0;
  uint8_t scanCode = 0;
  uint8_t shift = 0;
};

// Where a backend delivers key presses, as they go down.
class KeySink {
 public:
  virtual ~KeySink() = default;
  virtual void keyDown(const KeyEvent& key) = 0;
};

// A sound entry as it starts playing (a tone or a rest of `lengthUnits` units of 1/400 s), or the
// bell. The console's sound player reports every entry at the moment it starts on the clock of
// clockMicros(); entries that follow one another have `atMicros` exactly at the end of the one before.
struct SoundEvent {
  enum class Kind : uint8_t { Tone, Rest, Bell };
  Kind kind = Kind::Tone;
  int frequencyHz = 0;
  int lengthUnits = 0;
  int64_t atMicros = 0;  // on the clock of clockMicros()
};

// What a pass of the program that found nothing to do tells the backend about itself: a wait, or
// only a poll.
struct Wait {
  static constexpr int64_t kNever = INT64_MAX;
  // The clock time (of clockMicros()) at which the waiting code must look again by itself: the end
  // of a clock wait, or the next step of the sound player it waits on. kNever: only a key, an event
  // or the end of the run can end the wait.
  int64_t untilMicros = kNever;
  // The waiting code's passes are alike until then: each one polls and reads the clock the same way
  // and changes nothing but the time, until a key arrives or untilMicros comes. A virtual clock
  // may pass over such passes in one step.
  bool repeats = false;
  // Only a poll: the program goes on at once, whatever comes (it drains the keyboard, or checks
  // for a key between two steps of its work). A real-time backend returns at once; a virtual
  // clock counts the pass like any other.
  bool poll = false;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Microseconds on the local time-of-day line: the time of day at program start (from midnight)
  // plus the time elapsed since. It never wraps; the console folds it into a day.
  virtual int64_t clockMicros() = 0;

  // One keyboard poll: delivers the key presses that arrived since the last poll.
  virtual void pollKeys(KeySink& sink) = 0;

  // A poll found nothing to do: give the time to the system until `wait.untilMicros` at the
  // latest, or until something happens that the program must see; never spin. With `wait.poll`,
  // return at once.
  virtual void idle(const Wait& wait) = 0;

  // Passes `micros` of time without spinning (empty counting loops).
  virtual void sleepMicros(int64_t micros) = 0;

  // The display memory has changed; show it when the display can.
  virtual void present(const Frame& frame) = 0;

  // Once a poll: shows what is due on the display (a change held back to the display's refresh
  // pace, a turned blink or cursor phase, a window that lost its picture).
  virtual void refreshDisplay() = 0;

  // How late after the sound player ran out an entry may still be queued to follow the last one
  // without a gap: the time a backend with a speaker gives the program to be late. 0: never.
  virtual int64_t soundFollowOnMicros() const = 0;

  // A sound entry started or the bell rang. The sound player lives in the console layer and runs
  // on clockMicros(); a backend with a speaker plays what it is told here.
  virtual void soundEvent(const SoundEvent& event) = 0;

  // The sound player has caught up with the clock up to `settledMicros`: every entry that starts by
  // then has been reported. A backend with a speaker hands what it now knows to its output.
  // Called once a poll, and during the console's long sleeps at every change of the player.
  virtual void feedAudio(int64_t settledMicros) = 0;

  // Set once the program must end at once (window closed, signal, end of a script);
  // holds the exit status.
  virtual std::optional<int> quitRequested() = 0;

  // The program ends on a screen that the player should read ("*Break*"), presented just before:
  // a display keeps showing it, silent, until a key goes down, the player asks to close, or
  // `micros` have passed. A backend that shows nothing returns at once.
  virtual void showLastScreen(int64_t micros) = 0;
};

}  // namespace platform

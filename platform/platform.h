#pragma once
// The one seam between the console layer and the system. The console layer calls only this;
// a backend implements it and knows nothing of the console's internals or of the game.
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

// The speaker's side of the sound player. A backend with an audio device calls stepUnit from its
// audio callback once every 1/400 s of rendered sound (120 samples at 48 kHz).
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // Starts the next unit of 1/400 s and returns the frequency that sounds during it (0: silence).
  virtual int stepUnit() = 0;
};

// A sound entry as it starts playing, or the bell; for dumps and recordings.
struct SoundEvent {
  enum class Kind : uint8_t { Tone, Rest, Bell };
  Kind kind = Kind::Tone;
  int frequencyHz = 0;
  int lengthUnits = 0;
  int64_t atMicros = 0;  // on the clock of clockMicros()
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Microseconds on the local time-of-day line: the time of day at program start (from midnight)
  // plus the time elapsed since. It never wraps; the console folds it into a day.
  virtual int64_t clockMicros() = 0;

  // One keyboard poll: delivers the key presses that arrived since the last poll.
  virtual void pollKeys(KeySink& sink) = 0;

  // A poll found nothing to do: give the time to the system (a short event wait), never spin.
  virtual void idle() = 0;

  // Passes `micros` of time without spinning (empty counting loops).
  virtual void sleepMicros(int64_t micros) = 0;

  // The display memory has changed; show it when the display can.
  virtual void present(const Frame& frame) = 0;

  // Hands over the sound player. Returns true when the backend steps it from its audio output;
  // false when the console layer must step it from the clock.
  virtual bool attachSound(SoundSource* source) = 0;

  // A sound entry started (clock-stepped players report every entry) or the bell rang.
  virtual void soundEvent(const SoundEvent& event) = 0;

  // Set once the program must end at once (window closed, signal, end of a script);
  // holds the exit status.
  virtual std::optional<int> quitRequested() = 0;
};

}  // namespace platform

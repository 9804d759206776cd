#pragma once
// The window backend behind the platform seam.
//  [x] Display: the picture code's 640 x 400 image, shown when it changed (blinking cells and the
//      cursor count as changes), at most once per display refresh; Alt+Enter toggles fullscreen.
//  [x] Keyboard: text input as code page 437, control and scan-code keys, shift state, Ctrl+Pause
//      and Ctrl+Scroll Lock as Break, key repeat as a held key.
//  [x] Sound: the entries the console's player reports, rendered from the polls a device buffer
//      behind it so that tones queued back to back follow without a gap; square wave, the bell.
//  [x] Clock: time of day at start plus a monotonic clock; waits block on the event queue until
//      the waiting code's deadline, the next blink or cursor phase, the next audio refill, the
//      pointer's rest, an event or a signal.
//  [x] Ending: window closed, SIGINT or SIGTERM: quitRequested() gives 0 at once. A last screen
//      ("*Break*") stays until a key, the close button, a signal or its time.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <thread>

#include "platform/shared/picture/frame_trace.h"
#include "platform/shared/picture/picture.h"
#include "platform/platform.h"
#include "platform/shared/refresh/refresh_pacer.h"
#include "platform/sdl/private/audio_output.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/private/window.h"

union SDL_Event;

namespace platform::sdl {

class WindowPlatform : public Platform {
 public:
  WindowPlatform(std::unique_ptr<Window> window, int volume);
  ~WindowPlatform() override;
  WindowPlatform(const WindowPlatform&) = delete;
  WindowPlatform& operator=(const WindowPlatform&) = delete;

  int64_t clockMicros() override;
  void pollKeys(KeySink& sink) override;
  void idle(const Wait& wait) override;
  void sleepMicros(int64_t micros) override;
  void present(const Frame& frame) override;
  void refreshDisplay() override;
  int64_t soundFollowOnMicros() const override;
  void soundEvent(const SoundEvent& event) override;
  void feedAudio(int64_t settledMicros) override;
  std::optional<int> quitRequested() override;
  void showLastScreen(int64_t micros) override;

  // Shows the frame now, composed with the given blink and cursor phases, whatever the refresh
  // pace, and reads back the window's drawable.
  picture::Image capture(bool blinkVisible, bool cursorVisible);
  Window& window() { return *window_; }
  // The audio output, while there is one.
  const AudioOutput* audio() const { return audio_.get(); }

 private:
  using Clock = std::chrono::steady_clock;

  int64_t elapsedMicros() const;
  void waitEvents(int64_t timeoutMicros);
  void handle(const SDL_Event& event);
  // Alt+S: the picture as a PNG file; one line on standard error says where, or why not.
  void takeScreenshot();
  // The Pause key: holds the whole program until the next key, with the window's title saying so.
  void pause();
  // Shows the frame if it changed, the blink or cursor phase turned, or the window needs a redraw.
  void refresh();
  // How long the event wait may last before refresh has something to do.
  int64_t microsUntilRefresh() const;
  int64_t microsUntilAudio();
  bool quitting() const;

  std::unique_ptr<Window> window_;
  std::unique_ptr<AudioOutput> audio_;
  int64_t settledMicros_ = 0;  // the sound player has reported everything that starts by then
  Clock::time_point start_;
  Clock::duration pausedFor_{};  // the time spent paused, which the program's clock leaves out
  int64_t startOfDayMicros_ = 0;
  bool waitTimer_ = false;  // an SDL timer ends each event wait (see waitEvents)
  std::deque<KeyEvent> keys_;
  uint16_t lastKeyMod_ = 0;  // the modifiers of the key whose text may follow
  bool commandKeyDown_ = false;  // the last key down was a window command (Alt+S)
  uint64_t keyPresses_ = 0;  // keys gone down (not repeats), whatever they mean
  bool quit_ = false;
  std::thread signalWaker_;  // ends the event wait when a signal comes

  refresh::RefreshPacer pacer_;
  picture::Image image_;
  bool redraw_ = false;
  bool firstFrameReported_ = false;
  // The screens shown, with their times, for the real-time tests (ZR_FRAME_TRACE).
  std::unique_ptr<picture::FrameTrace> trace_ = picture::FrameTrace::fromEnvironment();
};

}  // namespace platform::sdl

#pragma once
// The browser backend: one <canvas> of 640 x 400, the page's keyboard events, an AudioWorklet.
//  [X] Clock: the time of day at start plus the browser's monotonic clock; it stands still while
//      the page is hidden, and so does the game.
//  [X] Waits yield to the browser (ASYNCIFY) until the next thing that matters: the wait's own
//      deadline, a key, the next frame or blink phase, the audio's next refill.
//  [X] Picture: composed by the shared picture code, put on the canvas only when it changed.
//  [X] Keys: DOM key events and the text input, mapped like the window's (key_mapping.h).
//  [X] Sound: the window's tone schedule and renderer, 120 samples a unit at 48 kHz, each unit
//      posted to the worklet with the audio frame it starts at; nothing while nothing sounds.
//  [ ] Files: the program reads and writes none.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/shared/picture/picture.h"
#include "platform/platform.h"
#include "platform/shared/sound/tone_renderer.h"
#include "platform/shared/sound/tone_schedule.h"

namespace platform::web {

class WebPlatform : public Platform {
 public:
  // `keys` is filled by the page's event handlers between the program's waits.
  explicit WebPlatform(std::deque<KeyEvent>& keys);

  int64_t clockMicros() override;
  void pollKeys(KeySink& sink) override;
  void idle(const Wait& wait) override;
  void sleepMicros(int64_t micros) override;
  void present(const Frame& frame) override;
  void refreshDisplay() override { refresh(); }
  // Browser timers come late: a tone queued up to this long after the last one ran out still
  // follows it without a gap (the sound is rendered at least twice as far ahead).
  static constexpr int64_t kFollowOnMicros = 10000;
  int64_t soundFollowOnMicros() const override { return kFollowOnMicros; }
  void soundEvent(const SoundEvent& event) override;
  void feedAudio(int64_t settledMicros) override;
  std::optional<int> quitRequested() override { return std::nullopt; }

  // Puts the last state of the display memory on the canvas, once the program has ended.
  void showFinal(const Frame& frame);

 private:
  int64_t elapsedMicros() const;
  // Waits in the browser for at most `micros`, or until a key or the page wakes the program.
  void wait(int64_t micros);
  // Composes and shows the picture when it changed or a blink phase turned, at most once a frame.
  void refresh();
  int64_t microsUntilRefresh() const;

  // Renders what is certain of the reported entries, ahead of the audio clock.
  void feed();
  void renderUnit();
  // Nothing plays or waits to play.
  bool quiet() const { return renderer_.silent() && !schedule_.playing() && !schedule_.startsNext(); }
  int64_t microsUntilAudio();

  std::deque<KeyEvent>& keys_;
  int64_t startOfDayMicros_ = 0;

  const Frame* frame_ = nullptr;
  bool dirty_ = false;
  bool animated_ = false;  // blinking cells or the cursor are shown
  bool shownBlink_ = true;
  bool shownCursor_ = true;
  int64_t lastShowMicros_ = -1'000'000;
  picture::Image image_;
  std::vector<uint8_t> rgba_ = std::vector<uint8_t>(static_cast<size_t>(picture::kImageWidth) * picture::kImageHeight * 4);
  int shownBorder_ = -1;

  sdl::ToneSchedule schedule_{kFollowOnMicros};
  sdl::ToneRenderer renderer_{&schedule_};
  bool streaming_ = false;  // units are being rendered ahead of the audio clock
  int64_t settledMicros_ = 0;
  double nextFrame_ = 0;    // the audio frame at which the next unit starts
  std::vector<int16_t> unit_ = std::vector<int16_t>(sdl::ToneRenderer::kSamplesPerUnit);
};

}  // namespace platform::web

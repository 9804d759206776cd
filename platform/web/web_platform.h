#pragma once
// The browser backend: one <canvas> of 640 x 400, the page's keyboard events, an AudioWorklet.
//  [X] Clock: the time of day at start plus the browser's monotonic clock; it stands still while
//      the page is hidden, and so does the game.
//  [X] Waits yield to the browser (ASYNCIFY) until the next thing that matters: the wait's own
//      deadline, a key, the next frame or blink phase, the audio's next refill.
//  [X] Picture: composed by the shared picture code at the shared refresh pacer's moments, put on
//      the canvas only where it changed.
//  [X] Keys: DOM key events and the text input, mapped like the window's (key_mapping.h).
//  [X] Sound: the shared tone stream, 120 samples a unit at 48 kHz, each unit
//      posted to the worklet with the audio frame it starts at; nothing while nothing sounds.
//  [ ] Files: the program reads and writes none.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/shared/picture/picture.h"
#include "platform/platform.h"
#include "platform/shared/refresh/refresh_pacer.h"
#include "platform/shared/sound/tone_stream.h"

namespace platform::web {

class WebPlatform : public Platform, private sound::ToneSink {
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
  // The canvas keeps the last screen after the program has ended (showFinal): nothing to wait for.
  void showLastScreen(int64_t) override {}

  // Puts the last state of the display memory on the canvas, once the program has ended.
  void showFinal(const Frame& frame);

 private:
  int64_t elapsedMicros() const;
  // Waits in the browser for at most `micros`, or until a key or the page wakes the program.
  void wait(int64_t micros);
  // Pictures are put on the canvas at most this often (a display's refresh).
  static constexpr int64_t kFrameMicros = 16000;
  // Composes and shows the picture when it changed or a blink phase turned, at most once a period.
  void refresh(int64_t periodMicros = kFrameMicros);
  int64_t microsUntilRefresh() const;

  // Renders what is certain of the reported entries, ahead of the audio clock.
  void feed() { stream_.feed(settledMicros_, *this); }
  int64_t microsUntilAudio();
  // The stream's sink: units posted to the worklet ahead of the audio clock.
  void begin(bool afterSilence) override;
  bool hasRoom() override;
  void write(std::span<const int16_t> unit, bool toneStarts) override;

  std::deque<KeyEvent>& keys_;
  int64_t startOfDayMicros_ = 0;

  refresh::RefreshPacer pacer_;
  picture::Image image_;
  std::vector<uint8_t> rgba_ = std::vector<uint8_t>(static_cast<size_t>(picture::kImageWidth) * picture::kImageHeight * 4);
  int shownBorder_ = -1;

  sound::ToneStream stream_{kFollowOnMicros};
  int64_t settledMicros_ = 0;
  double nextFrame_ = 0;    // the audio frame at which the next unit starts
  double audioFrame_ = 0;   // the audio clock at the start of a feed
};

}  // namespace platform::web

#include "platform/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

// The page's side (web_library.js).
extern "C" {
double zr_js_now_ms();               // monotonic, standing still while the page is hidden
double zr_js_start_of_day_micros();  // local time of day at start
void zr_js_wait(double timeoutMs);   // yields to the browser (ASYNCIFY)
void zr_js_show(const uint8_t* rgba, int borderRgb, int top, int bottom);  // rows top to bottom - 1 changed
double zr_js_audio_frame();          // the audio clock in frames of 1/48000 s
void zr_js_audio_post(double frame, const int16_t* samples, int count);
}

namespace platform::web {

namespace {

// The longest wait while nothing at all is due: keys and the page wake the program anyway.
constexpr int64_t kLongestWaitMicros = 1'000'000;
// Blinking cells alternate at about 2 Hz; the cursor twice as fast.
constexpr int64_t kBlinkHalfMicros = 250000;
constexpr int64_t kCursorHalfMicros = 125000;
// Pictures are put on the canvas at most this often (a display's refresh).
constexpr int64_t kFrameMicros = 16000;
// Pixel rows of a text row.
constexpr int kGlyphRows = picture::kImageHeight / kRows;

constexpr int kRate = sdl::ToneRenderer::kSampleRateHz;
constexpr int kUnit = sdl::ToneRenderer::kSamplesPerUnit;
// Certain sound is rendered up to this far ahead of the audio clock, and the program is woken to
// render more when less than the least is left: browser timers fire 4 ms apart at best, and later
// on a busy machine. A tone after silence starts this far ahead of the clock.
constexpr double kLeadFrames = 16 * kUnit;
constexpr double kLeastFrames = 8 * kUnit;
constexpr double kStartFrames = 4 * kUnit;

}  // namespace

WebPlatform::WebPlatform(std::deque<KeyEvent>& keys)
    : keys_(keys), startOfDayMicros_(static_cast<int64_t>(zr_js_start_of_day_micros()) - elapsedMicros()) {}

int64_t WebPlatform::elapsedMicros() const { return static_cast<int64_t>(std::llround(zr_js_now_ms() * 1000.0)); }

int64_t WebPlatform::clockMicros() { return startOfDayMicros_ + elapsedMicros(); }

void WebPlatform::wait(int64_t micros) {
  zr_js_wait(static_cast<double>(std::max<int64_t>(micros, 0)) / 1000.0);
  refresh();
}

void WebPlatform::pollKeys(KeySink& sink) {
  while (!keys_.empty()) {
    const KeyEvent key = keys_.front();
    keys_.pop_front();
    sink.keyDown(key);
  }
}

void WebPlatform::idle(const Wait& waiting) {
  if (!keys_.empty()) return;
  const int64_t now = clockMicros();
  const int64_t untilWait =
      waiting.untilMicros == Wait::kNever ? kLongestWaitMicros : waiting.untilMicros - now;
  // Waking before the deadline would only find the wait not yet over: round the millisecond up.
  wait(std::min({untilWait + 999, kLongestWaitMicros, microsUntilRefresh(), microsUntilAudio()}));
}

void WebPlatform::sleepMicros(int64_t micros) {
  const int64_t deadline = elapsedMicros() + micros;
  for (;;) {
    const int64_t left = deadline - elapsedMicros();
    if (left <= 0) break;
    wait(std::min({left, kLongestWaitMicros, microsUntilRefresh(), microsUntilAudio()}));
    // The console sleeps only while its sound player does not change: what it reported stays all.
    feed();
  }
}

int64_t WebPlatform::microsUntilRefresh() const {
  const int64_t now = elapsedMicros();
  if (dirty_) return std::max<int64_t>(lastShowMicros_ + kFrameMicros - now, 0);
  if (!animated_) return kLongestWaitMicros;
  const int64_t half = frame_ && frame_->cursorVisible ? kCursorHalfMicros : kBlinkHalfMicros;
  // Browser timers count whole milliseconds and drop the rest: a wait of a fraction less would
  // wake the program just before the turn, and once more for it.
  return (half - now % half + 999) / 1000 * 1000;
}

void WebPlatform::refresh() {
  if (!frame_) return;
  const int64_t now = elapsedMicros();
  const bool blink = (now / kBlinkHalfMicros) % 2 == 0;
  const bool cursor = (now / kCursorHalfMicros) % 2 == 0;
  const bool turned = animated_ && (blink != shownBlink_ || (frame_->cursorVisible && cursor != shownCursor_));
  if (!(dirty_ || turned)) return;
  if (now - lastShowMicros_ < kFrameMicros) return;
  // With the display memory as it was, only the rows a phase turn changes are composed and compared.
  int firstY = 0, lastY = picture::kImageHeight;
  if (const auto rows = dirty_ ? std::nullopt : picture::phaseTurnRows(*frame_, blink != shownBlink_, cursor != shownCursor_)) {
    if (rows->first <= rows->last) picture::composeTextRows(*frame_, blink, cursor, rows->first, rows->last, image_);
    firstY = (rows->first - 1) * kGlyphRows;
    lastY = std::max(rows->last * kGlyphRows, firstY);
  } else {
    picture::compose(*frame_, blink, cursor, image_);
  }
  animated_ = frame_->cursorVisible || picture::hasBlinkingCells(*frame_);
  shownBlink_ = blink;
  shownCursor_ = cursor;
  // Only the rows that changed go to the canvas (a blink phase or the cursor changes a few).
  int top = picture::kImageHeight, bottom = 0;
  uint8_t* out = rgba_.data() + static_cast<size_t>(firstY) * picture::kImageWidth * 4;
  for (int y = firstY; y < lastY; ++y) {
    bool changed = false;
    for (int x = 0; x < picture::kImageWidth; ++x, out += 4) {
      const picture::Rgb& pixel = image_.at(x, y);
      if (out[0] != pixel.r || out[1] != pixel.g || out[2] != pixel.b || out[3] != 255) {
        out[0] = pixel.r;
        out[1] = pixel.g;
        out[2] = pixel.b;
        out[3] = 255;
        changed = true;
      }
    }
    if (changed) {
      top = std::min(top, y);
      bottom = y + 1;
    }
  }
  const picture::Rgb border = picture::paletteColour(frame_->border);
  const int borderRgb = (border.r << 16) | (border.g << 8) | border.b;
  if (top < bottom || borderRgb != shownBorder_) zr_js_show(rgba_.data(), borderRgb, top, std::max(bottom, top));
  shownBorder_ = borderRgb;
  dirty_ = false;
  lastShowMicros_ = now;
}

void WebPlatform::present(const Frame& frame) {
  frame_ = &frame;
  dirty_ = true;
  refresh();
}

void WebPlatform::showFinal(const Frame& frame) {
  frame_ = &frame;
  dirty_ = true;
  lastShowMicros_ = -1'000'000;
  animated_ = false;
  refresh();
  frame_ = nullptr;  // the display memory goes away with the program
}

void WebPlatform::soundEvent(const SoundEvent& event) {
  if (event.kind == SoundEvent::Kind::Bell) {
    if (!streaming_ && quiet()) schedule_.skipSilence(event.atMicros);
    renderer_.ringBell();
    return;
  }
  schedule_.add(event.kind == SoundEvent::Kind::Tone ? event.frequencyHz : 0, event.lengthUnits, event.atMicros);
}

void WebPlatform::feedAudio(int64_t settledMicros) {
  settledMicros_ = std::max(settledMicros_, settledMicros);
  feed();
}

void WebPlatform::renderUnit() {
  renderer_.render(unit_.data(), kUnit);
  if (std::any_of(unit_.begin(), unit_.end(), [](int16_t sample) { return sample != 0; }))
    zr_js_audio_post(nextFrame_, unit_.data(), kUnit);
  nextFrame_ += kUnit;
}

void WebPlatform::feed() {
  if (renderer_.silent() && !schedule_.playing()) {
    // Silence: pass over it, up to the next entry if it starts by then.
    schedule_.skipSilence(settledMicros_);
    if (!schedule_.startsNext()) {
      streaming_ = false;
      return;
    }
  }
  const double now = zr_js_audio_frame();
  // A tone after silence starts just ahead of the audio clock; so does sound that fell behind it
  // (a hidden page, a busy browser).
  // Never before what was posted already.
  if (!streaming_ || nextFrame_ < now) nextFrame_ = std::max(nextFrame_, std::ceil(now) + kStartFrames);
  streaming_ = true;
  while (nextFrame_ < now + kLeadFrames && schedule_.nextUnitKnown(settledMicros_)) {
    renderUnit();
    if (quiet()) {
      // The last tone has ramped down and the bell is over.
      streaming_ = false;
      return;
    }
  }
}

int64_t WebPlatform::microsUntilAudio() {
  if (!streaming_) return kLongestWaitMicros;
  // The next unit is settled once the player has passed it.
  if (!schedule_.nextUnitKnown(settledMicros_)) return std::max<int64_t>(schedule_.gridMicros() - clockMicros(), 0);
  const double now = zr_js_audio_frame();
  return std::max<int64_t>(static_cast<int64_t>((nextFrame_ - kLeastFrames - now) * 1e6 / kRate), 0);
}

}  // namespace platform::web

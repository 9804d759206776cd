#include "platform/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

// The page's side (web_library.js).
extern "C" {
double zr_js_now_ms();               // monotonic, standing still while the page is hidden
double zr_js_start_of_day_micros();  // local time of day at start
void zr_js_wait(double timeoutMs);   // yields to the browser (ASYNCIFY)
void zr_js_show(const uint8_t* rgba, int borderRgb);
double zr_js_audio_frame();          // the audio clock in frames of 1/48000 s
void zr_js_audio_post(double frame, const int16_t* samples, int count);
}

namespace platform::web {

namespace {

// A poll that found nothing waits at most this long.
constexpr int64_t kIdleWaitMicros = 4000;
// The longest wait while nothing at all is due: keys wake the program anyway.
constexpr int64_t kLongestWaitMicros = 1'000'000;
// Blinking cells alternate at about 2 Hz; the cursor twice as fast.
constexpr int64_t kBlinkHalfMicros = 250000;
constexpr int64_t kCursorHalfMicros = 125000;
// Pictures are put on the canvas at most this often (a display's refresh).
constexpr int64_t kFrameMicros = 16000;

constexpr int kRate = sdl::ToneRenderer::kSampleRateHz;
constexpr int kUnit = sdl::ToneRenderer::kSamplesPerUnit;
// Sound is rendered up to this far ahead of the audio clock, and never less than the least while
// the program keeps polling: browser timers fire 4 ms apart at best, and later on a busy machine.
// The first unit after silence starts a little ahead of the clock.
constexpr double kLeadFrames = 16 * kUnit;
constexpr double kLeastFrames = 8 * kUnit;
constexpr double kStartFrames = 4 * kUnit;

bool hasBlinkingCells(const Frame& frame) {
  if (frame.mode != ScreenMode::Text) return false;
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= frame.width; ++column)
      if (frame.cell(row, column).attribute & 0x80) return true;
  return false;
}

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
  feed(1);
  // The program looks at the player after this poll: the next unit may be taken.
  lookPending_ = false;
  refresh();
  while (!keys_.empty()) {
    const KeyEvent key = keys_.front();
    keys_.pop_front();
    sink.keyDown(key);
  }
}

void WebPlatform::idle() {
  if (!keys_.empty()) return;
  wait(std::min({kIdleWaitMicros, microsUntilRefresh(), microsUntilAudio()}));
  feed(0);
}

void WebPlatform::sleepMicros(int64_t micros) {
  const int64_t deadline = elapsedMicros() + micros;
  for (;;) {
    const int64_t left = deadline - elapsedMicros();
    if (left <= 0) break;
    wait(std::min({left, microsUntilRefresh(), microsUntilAudio()}));
    feed(1 << 20);
  }
}

int64_t WebPlatform::microsUntilRefresh() const {
  const int64_t now = elapsedMicros();
  if (dirty_) return std::max<int64_t>(lastShowMicros_ + kFrameMicros - now, 0);
  if (!animated_) return kLongestWaitMicros;
  const int64_t half = frame_ && frame_->cursorVisible ? kCursorHalfMicros : kBlinkHalfMicros;
  return half - now % half;
}

void WebPlatform::refresh() {
  if (!frame_) return;
  const int64_t now = elapsedMicros();
  const bool blink = (now / kBlinkHalfMicros) % 2 == 0;
  const bool cursor = (now / kCursorHalfMicros) % 2 == 0;
  const bool turned = animated_ && (blink != shownBlink_ || (frame_->cursorVisible && cursor != shownCursor_));
  if (!(dirty_ || turned)) return;
  if (now - lastShowMicros_ < kFrameMicros) return;
  picture::compose(*frame_, blink, cursor, image_);
  animated_ = frame_->cursorVisible || hasBlinkingCells(*frame_);
  shownBlink_ = blink;
  shownCursor_ = cursor;
  uint8_t* out = rgba_.data();
  for (const picture::Rgb& pixel : image_.pixels) {
    *out++ = pixel.r;
    *out++ = pixel.g;
    *out++ = pixel.b;
    *out++ = 255;
  }
  const picture::Rgb border = picture::paletteColour(frame_->border);
  zr_js_show(rgba_.data(), (border.r << 16) | (border.g << 8) | border.b);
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

bool WebPlatform::attachSound(SoundSource* source) {
  source_ = source;
  rendering_ = false;
  if (source == nullptr) {
    renderer_.reset();
    return false;
  }
  // Always stepped from the output: before the audio may start (a first click or key), and while
  // nothing can be heard, the units are rendered on the audio clock and dropped.
  renderer_.emplace(source);
  return true;
}

void WebPlatform::soundEvent(const SoundEvent& event) {
  if (event.kind != SoundEvent::Kind::Bell || !renderer_) return;
  renderer_->ringBell();
  const double now = zr_js_audio_frame();
  if (!rendering_ || nextFrame_ < now) nextFrame_ = now + kStartFrames;
  rendering_ = true;
  bellEndFrame_ = nextFrame_ + sdl::ToneRenderer::kBellSamples + kUnit;
}

void WebPlatform::renderUnit() {
  renderer_->render(unit_.data(), kUnit);
  const bool heard = std::any_of(unit_.begin(), unit_.end(), [](int16_t sample) { return sample != 0; });
  if (heard) zr_js_audio_post(nextFrame_, unit_.data(), kUnit);
  nextFrame_ += kUnit;
  // Silent, with nothing left to play: stop until the program queues a sound or rings the bell.
  if (!heard && !renderer_->sounding() && source_->idle() && nextFrame_ >= bellEndFrame_) rendering_ = false;
  // The last unit of the queue has been taken: the program looks at the player (after its next
  // poll) before the next unit is, so that a tone it queues then follows without a gap.
  if (source_->finishedQueued() && !source_->idle()) lookPending_ = true;
}

void WebPlatform::feed(int soundingUnits) {
  if (!renderer_) return;
  const double now = zr_js_audio_frame();
  if (!rendering_) {
    if (source_->idle()) return;
    rendering_ = true;
    nextFrame_ = now + kStartFrames;
  }
  // Behind the clock (a hidden page, a busy browser): start again just ahead of it.
  if (nextFrame_ < now) nextFrame_ = now + kStartFrames;
  int taken = 0;
  while (rendering_ && !lookPending_ && nextFrame_ < now + kLeadFrames) {
    const bool needed = nextFrame_ < now + kLeastFrames;
    if (!needed && renderer_->sounding() && taken >= soundingUnits) break;
    renderUnit();
    ++taken;
  }
}

int64_t WebPlatform::microsUntilAudio() const {
  if (!rendering_) return kLongestWaitMicros;
  const double now = zr_js_audio_frame();
  return std::max<int64_t>(static_cast<int64_t>((nextFrame_ - kLeastFrames - now) * 1e6 / kRate), 0);
}

}  // namespace platform::web

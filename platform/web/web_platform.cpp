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
// Pixel rows of a text row.
constexpr int kGlyphRows = picture::kImageHeight / kRows;

constexpr int kRate = sound::ToneStream::kSampleRateHz;
constexpr int kUnit = sound::ToneStream::kSamplesPerUnit;
// The program is woken to render more when less than this is left ahead of the audio clock:
// browser timers fire 4 ms apart at best, and later on a busy machine.
constexpr double kLeastFrames = 8 * kUnit;
// A tone after silence starts this far ahead of the clock: the unit after a tone is settled only
// once the player has passed it by the follow-on time, and the wake for it may come as late as
// any other.
constexpr double kStartFrames = WebPlatform::kFollowOnMicros * kRate / 1'000'000 + kLeastFrames;
// Certain sound is rendered up to this far ahead of the clock.
constexpr double kLeadFrames = kStartFrames + 12 * kUnit;

// Browser timers count whole milliseconds and drop the rest: a wait of a fraction less would wake
// the program just before the moment, and once more for it.
int64_t wholeMillis(int64_t micros) { return (micros + 999) / 1000 * 1000; }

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
  if (waiting.poll || !keys_.empty()) return;
  // A pass that changed the screen ends once it is shown (present showed it, or it is due within a
  // display period), with a yield to the page.
  if (pacer_.changedSinceWait() && !pacer_.changed()) {
    wait(0);
    return;
  }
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
  const int64_t due = pacer_.microsUntilDue(elapsedMicros(), kFrameMicros);
  return due == Wait::kNever ? kLongestWaitMicros : wholeMillis(due);
}

void WebPlatform::refresh(int64_t periodMicros) {
  const std::optional<refresh::Update> update = pacer_.take(elapsedMicros(), periodMicros);
  if (!update || update->kind == refresh::Update::Kind::Nothing) return;
  const Frame& frame = *pacer_.frame();
  int firstY = 0, lastY = picture::kImageHeight;
  if (update->kind == refresh::Update::Kind::Rows) {
    const picture::TextRows rows = update->rows;
    if (rows.first <= rows.last)
      picture::composeTextRows(frame, update->blinkVisible, update->cursorVisible, rows.first, rows.last, image_);
    firstY = (rows.first - 1) * kGlyphRows;
    lastY = std::max(rows.last * kGlyphRows, firstY);
  } else {
    picture::compose(frame, update->blinkVisible, update->cursorVisible, image_);
  }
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
  const picture::Rgb border = picture::paletteColour(frame.border);
  const int borderRgb = (border.r << 16) | (border.g << 8) | border.b;
  if (top < bottom || borderRgb != shownBorder_) zr_js_show(rgba_.data(), borderRgb, top, std::max(bottom, top));
  shownBorder_ = borderRgb;
}

void WebPlatform::present(const Frame& frame) {
  pacer_.present(frame);
  refresh();
}

void WebPlatform::showFinal(const Frame& frame) {
  pacer_.present(frame);
  refresh(0);  // at once, whatever the pace
  pacer_.release();  // the display memory goes away with the program
}

void WebPlatform::soundEvent(const SoundEvent& event) { stream_.play(event); }

void WebPlatform::feedAudio(int64_t settledMicros) {
  settledMicros_ = std::max(settledMicros_, settledMicros);
  feed();
}

void WebPlatform::begin(bool afterSilence) {
  audioFrame_ = zr_js_audio_frame();
  // A tone after silence starts just ahead of the audio clock; so does sound that fell behind it
  // (a hidden page, a busy browser). Never before what was posted already.
  if (afterSilence || nextFrame_ < audioFrame_) nextFrame_ = std::max(nextFrame_, std::ceil(audioFrame_) + kStartFrames);
}

bool WebPlatform::hasRoom() { return nextFrame_ < audioFrame_ + kLeadFrames; }

void WebPlatform::write(std::span<const int16_t> unit, bool) {
  if (std::any_of(unit.begin(), unit.end(), [](int16_t sample) { return sample != 0; }))
    zr_js_audio_post(nextFrame_, unit.data(), static_cast<int>(unit.size()));
  nextFrame_ += static_cast<double>(unit.size());
}

int64_t WebPlatform::microsUntilAudio() {
  if (!stream_.streaming()) return kLongestWaitMicros;
  // The next unit is settled once the player has passed it by the follow-on time.
  if (!stream_.nextUnitKnown()) return wholeMillis(std::max<int64_t>(stream_.nextUnitKnownAtMicros() - clockMicros(), 0));
  const double now = zr_js_audio_frame();
  return std::max<int64_t>(static_cast<int64_t>((nextFrame_ - kLeastFrames - now) * 1e6 / kRate), 0);
}

}  // namespace platform::web

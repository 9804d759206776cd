#include "platform/shared/refresh/refresh_pacer.h"

#include <algorithm>
#include <utility>

#include "platform/platform.h"
#include "platform/shared/picture/frame_trace.h"

namespace platform::refresh {

std::optional<Update> RefreshPacer::take(int64_t elapsedMicros, int64_t periodMicros, bool redraw) {
  const bool blink = blinkVisibleAt(elapsedMicros);
  const bool cursor = cursorVisibleAt(elapsedMicros);
  const bool dirty = dirty_ && frame_;
  const bool turned = animated_ && frame_ &&
                      (blink != shownBlink_ || (frame_->cursorVisible && cursor != shownCursor_));
  if (!(dirty || redraw || turned)) return std::nullopt;
  if (elapsedMicros - lastShowMicros_ < periodMicros) return std::nullopt;
  Update update;
  update.blinkVisible = blink;
  update.cursorVisible = cursor;
  if (dirty || turned) {
    // With the display memory as it was shown, only the rows a phase turn changes are drawn.
    const auto rows = dirty ? std::nullopt : picture::phaseTurnRows(*frame_, blink != shownBlink_, cursor != shownCursor_);
    update.kind = rows ? Update::Kind::Rows : Update::Kind::Whole;
    if (rows) update.rows = *rows;
    animated_ = frame_->cursorVisible || picture::hasBlinkingCells(*frame_);
    shownBlink_ = blink;
    shownCursor_ = cursor;
  }
  dirty_ = false;
  lastShowMicros_ = elapsedMicros;
  return update;
}

bool RefreshPacer::changedSinceWait() {
  // Only a present can have changed it; the digest tells a real change from the same text written again.
  if (!presentedSinceWait_ || !frame_) return false;
  presentedSinceWait_ = false;
  const uint64_t digest = picture::frameDigest(*frame_);
  return std::exchange(waitDigest_, digest) != digest;
}

int64_t RefreshPacer::microsUntilDue(int64_t elapsedMicros, int64_t periodMicros, bool redraw) const {
  if ((dirty_ && frame_) || redraw) return std::max<int64_t>(lastShowMicros_ + periodMicros - elapsedMicros, 0);
  if (!animated_ || !frame_) return Wait::kNever;
  const int64_t half = frame_->cursorVisible ? kCursorHalfMicros : kBlinkHalfMicros;
  return half - elapsedMicros % half;
}

}  // namespace platform::refresh

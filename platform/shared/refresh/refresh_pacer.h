#pragma once
// When a real-time display shows the display memory again, for every backend that has one (the
// window, the page, a terminal): a change at most once a display period, a turn of the blink or
// cursor phase as it comes, and nothing while nothing changes. The backend draws; the pacer says
// when and what: the whole screen, or only the text rows a phase turn changes.
#include <cstdint>
#include <optional>

#include "platform/frame.h"
#include "platform/shared/picture/picture.h"

namespace platform::refresh {

// Blinking cells alternate at about 2 Hz; the cursor twice as fast.
inline constexpr int64_t kBlinkHalfMicros = 250000;
inline constexpr int64_t kCursorHalfMicros = 125000;

// The phases at `elapsedMicros` on the backend's own clock.
inline bool blinkVisibleAt(int64_t elapsedMicros) { return (elapsedMicros / kBlinkHalfMicros) % 2 == 0; }
inline bool cursorVisibleAt(int64_t elapsedMicros) { return (elapsedMicros / kCursorHalfMicros) % 2 == 0; }

// What a refresh shows, in the phases it gives.
struct Update {
  enum class Kind : uint8_t {
    Nothing,  // the display memory is as shown: only the backend's own redraw was due
    Whole,    // the display memory changed, or a phase turned on the graphics screen
    Rows,     // a phase turned on a text screen: `rows` changed (possibly none)
  };
  Kind kind = Kind::Nothing;
  bool blinkVisible = true;
  bool cursorVisible = true;
  picture::TextRows rows{};
};

class RefreshPacer {
 public:
  // The display memory changed (or must be shown whole again); `frame` stays valid until release().
  void present(const Frame& frame) {
    frame_ = &frame;
    dirty_ = true;
    presentedSinceWait_ = true;
  }
  // The display memory goes away.
  void release() { frame_ = nullptr; }
  const Frame* frame() const { return frame_; }
  // The display memory changed since it was last shown.
  bool changed() const { return dirty_ && frame_; }

  // Whether the display memory holds another screen than when this was last asked, at the program's
  // last wait. A pass of a wait that changed the screen ends once the change is shown: its next
  // pass may change it again (the main menu writes its status line on the pass after it drew
  // itself), as the program would at once on a virtual clock. A pass that writes the same screen
  // again changes nothing, and waits.
  bool changedSinceWait();

  // What is due at `elapsedMicros`, at most one refresh every `periodMicros`; marks it shown.
  // `redraw`: the backend must draw again anyway (a lost picture), which the pace holds back too.
  std::optional<Update> take(int64_t elapsedMicros, int64_t periodMicros, bool redraw = false);
  // How long after `elapsedMicros` the next refresh is due (0: now); Wait::kNever while nothing
  // can change by itself.
  int64_t microsUntilDue(int64_t elapsedMicros, int64_t periodMicros, bool redraw = false) const;

 private:
  const Frame* frame_ = nullptr;
  bool dirty_ = false;
  bool animated_ = false;  // blinking cells or the cursor are shown
  bool shownBlink_ = true;
  bool shownCursor_ = true;
  int64_t lastShowMicros_ = -1'000'000;
  bool presentedSinceWait_ = false;
  uint64_t waitDigest_ = 0;  // of the screen at the last wait
};

}  // namespace platform::refresh

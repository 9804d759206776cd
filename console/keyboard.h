#pragma once
// The keyboard as the program sees it: a buffer of 15 presses and the trapped break combination.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/platform.h"

namespace console {

class Keyboard : public platform::KeySink {
 public:
  static constexpr size_t kCapacity = 15;

  // A press goes down: a press matching the trap marks it; any other waits in the buffer,
  // and a press that finds the buffer full is lost.
  void keyDown(const platform::KeyEvent& key) override;

  std::optional<platform::KeyEvent> take();
  size_t waiting() const { return buffer_.size(); }
  void clear() { buffer_.clear(); }

  // The trapped combination: an exact shift state (Shift, Ctrl, Alt, Num Lock, Caps Lock) and a scan code.
  void setTrap(uint8_t shift, uint8_t scanCode, std::function<void()> handler);
  bool trapPending() const { return trapPending_; }

  // Runs the handler for a waiting press; a press during the handler runs it once more after it.
  // Never re-enters itself.
  void serviceTrap();

 private:
  static constexpr uint8_t kComparedShift =
      platform::kShift | platform::kCtrl | platform::kAlt | platform::kNumLock | platform::kCapsLock;
  std::deque<platform::KeyEvent> buffer_;
  bool trapSet_ = false;
  uint8_t trapShift_ = 0;
  uint8_t trapScan_ = 0;
  std::function<void()> handler_;
  bool trapPending_ = false;
  bool inHandler_ = false;
};

}  // namespace console

/*
 * Sorts key presses into a bounded first-in, first-out buffer or a single pending mark for the
 * trapped combination, whose handler runs from serviceTrap and not when the key arrives.
 */
#include "console/keyboard.h"

#include <utility>

namespace console {

void Keyboard::keyDown(const platform::KeyEvent& key) {
  if (trapSet_ && key.character == 0 && key.scanCode == trapScan_ && (key.shift & trapShift_) == trapShift_) {
    // Only the exact shift state matches; the same combination with a lock key on does nothing.
    if ((key.shift & kComparedShift) == trapShift_) trapPending_ = true;
    return;
  }
  if (buffer_.size() < kCapacity) buffer_.push_back(key);
}

std::optional<platform::KeyEvent> Keyboard::take() {
  if (buffer_.empty()) return std::nullopt;
  platform::KeyEvent key = buffer_.front();
  buffer_.pop_front();
  return key;
}

void Keyboard::setTrap(uint8_t shift, uint8_t scanCode, std::function<void()> handler) {
  trapSet_ = true;
  trapShift_ = static_cast<uint8_t>(shift & kComparedShift);
  trapScan_ = scanCode;
  handler_ = std::move(handler);
}

// The mark is cleared before the handler runs, so a press during the handler sets it again;
// several such presses merge into one further run.
void Keyboard::serviceTrap() {
  if (inHandler_) return;
  while (trapPending_) {
    trapPending_ = false;
    if (!handler_) continue;
    inHandler_ = true;
    try {
      handler_();
    } catch (...) {
      // Without this reset, a handler that throws would block every later run.
      inHandler_ = false;
      throw;
    }
    inHandler_ = false;
  }
}

}  // namespace console

#pragma once
// A small in-memory platform for unit tests of the console layer: a virtual clock that advances
// 1 ms per clock reading and per key poll, keys queued by the test, and the sound events recorded.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace testing_support {

class TestPlatform : public platform::Platform {
 public:
  explicit TestPlatform(int64_t startOfDayMicros = 12LL * 3600 * 1000000) : clock_(startOfDayMicros) {}

  int64_t clockMicros() override {
    int64_t now = clock_;
    clock_ += 1000;
    return now;
  }
  void pollKeys(platform::KeySink& sink) override {
    ++polls;
    clock_ += 1000;
    while (!keys_.empty() && keys_.front().first <= clock_) {
      sink.keyDown(keys_.front().second);
      keys_.pop_front();
    }
  }
  void idle() override {}
  void sleepMicros(int64_t micros) override { clock_ += micros; }
  void present(const platform::Frame&) override { ++presents; }
  bool attachSound(platform::SoundSource*) override { return false; }
  void soundEvent(const platform::SoundEvent& event) override { sounds.push_back(event); }
  std::optional<int> quitRequested() override {
    if (quitWhenKeysUsed && keys_.empty()) return 0;
    return std::nullopt;
  }

  // Queues a key press delivered at the first poll at or after `afterMicros` from now.
  void press(platform::KeyEvent key, int64_t afterMicros = 0) { keys_.emplace_back(clock_ + afterMicros, key); }
  void pressCharacter(uint8_t character, uint8_t shift = 0) { press({character, 0, shift}); }
  void pressScan(uint8_t scanCode, uint8_t shift = 0) { press({0, scanCode, shift}); }
  void advance(int64_t micros) { clock_ += micros; }
  int64_t now() const { return clock_; }
  size_t keysLeft() const { return keys_.size(); }

  std::vector<platform::SoundEvent> sounds;
  int presents = 0;
  int polls = 0;
  bool quitWhenKeysUsed = false;

 private:
  int64_t clock_;
  std::deque<std::pair<int64_t, platform::KeyEvent>> keys_;
};

}  // namespace testing_support

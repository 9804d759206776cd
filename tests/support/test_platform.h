#pragma once
// The tests' platform: the headless backend's virtual clock (1 ms per clock reading and per key
// poll, sleeps passing their full length) with keys queued by the test, every sound event
// recorded, and hooks to look at the program between two steps. The soak tests' players derive
// from it and bring their own keys.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/platform.h"

namespace testing_support {

class TestPlatform : public platform::headless::HeadlessPlatform {
 public:
  explicit TestPlatform(int64_t startOfDayMicros = 12LL * 3600 * 1000000)
      : HeadlessPlatform(startOfDayMicros), start_(startOfDayMicros) {}

  void pollKeys(platform::KeySink& sink) override {
    ++polls;
    HeadlessPlatform::pollKeys(sink);
    while (!keys_.empty() && keys_.front().first <= now()) {
      sink.keyDown(keys_.front().second);
      keys_.pop_front();
    }
    if (onPoll) onPoll();
  }
  void sleepMicros(int64_t micros) override {
    if (onSleep) onSleep(micros);
    HeadlessPlatform::sleepMicros(micros);
  }
  void idle(const platform::Wait& wait) override {
    if (onIdle) onIdle(wait);
    HeadlessPlatform::idle(wait);
  }
  void present(const platform::Frame& frame) override {
    ++presents;
    HeadlessPlatform::present(frame);
    if (onPresent) onPresent(frame);
  }
  void soundEvent(const platform::SoundEvent& event) override { sounds.push_back(event); }
  std::optional<int> quitRequested() override {
    if (quitWhenKeysUsed && keys_.empty()) return 0;
    return HeadlessPlatform::quitRequested();
  }

  // Queues a key press delivered at the first poll at or after `afterMicros` from now.
  void press(platform::KeyEvent key, int64_t afterMicros = 0) { keys_.emplace_back(now() + afterMicros, key); }
  void pressCharacter(uint8_t character, uint8_t shift = 0) { press({character, 0, shift}); }
  void pressScan(uint8_t scanCode, uint8_t shift = 0) { press({0, scanCode, shift}); }
  // Lets virtual time pass without a sleep (the onSleep hook does not see it).
  void advance(int64_t micros) { HeadlessPlatform::sleepMicros(micros); }
  // The clock as clockMicros() will read it next, without reading it.
  int64_t now() const { return start_ + elapsedMicros(); }
  size_t keysLeft() const { return keys_.size(); }

  // The bell events among the sounds.
  int beeps() const {
    int count = 0;
    for (const auto& event : sounds) count += event.kind == platform::SoundEvent::Kind::Bell;
    return count;
  }

  std::vector<platform::SoundEvent> sounds;
  int presents = 0;
  int polls = 0;
  bool quitWhenKeysUsed = false;
  std::function<void()> onPoll;                          // after every keyboard poll
  std::function<void(int64_t)> onSleep;                  // before every sleep, with its length
  std::function<void(const platform::Frame&)> onPresent;  // at every presented screen
  std::function<void(const platform::Wait&)> onIdle;      // at every idle, with the waiting code's deadline

 private:
  int64_t start_;
  std::deque<std::pair<int64_t, platform::KeyEvent>> keys_;
};

// Keys typed 5 ms apart from the start, so that no poll finds more than the keyboard's 15 places,
// and a last key long after: a routine that waits for more than it was given ends the program
// there (ProgramEnd) instead of hanging.
struct KeyScript {
  TestPlatform& platform;
  int64_t atMicros = 0;

  void at(int64_t afterMicros, platform::KeyEvent key) {
    atMicros += afterMicros;
    platform.press(key, atMicros);
  }
  void key(platform::KeyEvent key) { at(5000, key); }
  void type(const std::string& text) {
    for (char c : text) key({static_cast<uint8_t>(c), 0, 0});
  }
  void line(const std::string& text) {
    type(text);
    key({13, 0, 0});
  }
  void end() {
    at(10'000'000, {'~', 0, 0});
    platform.quitWhenKeysUsed = true;
  }
};

}  // namespace testing_support

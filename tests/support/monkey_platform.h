#pragma once
// The tests' platform typed at by a monkey: a seeded stream of keys of every kind, in bursts and
// alone, on a virtual clock that may start anywhere in the day. It asks the program to end once its
// budget of virtual time is spent, and counts that as an overrun.
#include <cstdint>
#include <optional>
#include <random>

#include "tests/support/test_platform.h"

namespace testing_support {

class MonkeyPlatform : public TestPlatform {
 public:
  MonkeyPlatform(uint32_t seed, int64_t startOfDayMicros, int64_t budgetMicros)
      : TestPlatform(startOfDayMicros), random_(seed), budget_(budgetMicros) {}

  void pollKeys(platform::KeySink& sink) override {
    TestPlatform::pollKeys(sink);
    while (elapsedMicros() >= nextKeyAfter_) {
      emitBurst(sink);
      nextKeyAfter_ += std::uniform_int_distribution<int64_t>(1000, 400000)(random_);
    }
  }
  void present(const platform::Frame& frame) override {
    TestPlatform::present(frame);
    const bool graphics = frame.mode == platform::ScreenMode::Graphics;
    races += graphics && !onGraphics_;  // every race is drawn on the graphics screen
    onGraphics_ = graphics;
  }
  void soundEvent(const platform::SoundEvent&) override {}  // runs of hours: nothing kept
  std::optional<int> quitRequested() override {
    if (elapsedMicros() > budget_) {
      overran = true;
      return 0;
    }
    return TestPlatform::quitRequested();
  }

  int64_t keysSent = 0;
  int races = 0;
  bool overran = false;

 private:
  void send(platform::KeySink& sink, platform::KeyEvent key) {
    ++keysSent;
    sink.keyDown(key);
  }
  uint8_t pick(std::initializer_list<uint8_t> choices) {
    auto index = std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random_);
    return *(choices.begin() + index);
  }
  void emitBurst(platform::KeySink& sink) {
    const int kind = std::uniform_int_distribution<int>(0, 99)(random_);
    if (kind < 30) {
      send(sink, {pick({'0', '1', '1', '2', '2', '3', '4', '5', '9'}), 0, 0});
    } else if (kind < 48) {
      send(sink, {13, 0, 0});
    } else if (kind < 58) {
      send(sink, {static_cast<uint8_t>(std::uniform_int_distribution<int>(32, 255)(random_)), 0, 0});
    } else if (kind < 66) {
      send(sink, {0, pick({59, 60, 68, 133, 134, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 115, 116, 117, 119}), 0});
    } else if (kind < 72) {
      const uint8_t letter = pick({1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 18, 20, 21, 26});
      send(sink, {letter, 0, platform::kCtrl});
    } else if (kind < 76) {
      send(sink, {pick({'s', 'S', '1', '2'}), 0, 0});
    } else if (kind < 80) {
      send(sink, {27, 0, 0});
    } else if (kind < 84) {
      const int presses = std::uniform_int_distribution<int>(1, 6)(random_);
      for (int i = 0; i < presses; ++i)
        send(sink, {0, 70, pick({platform::kCtrl, platform::kCtrl, platform::kCtrl | platform::kNumLock})});
    } else if (kind < 90) {
      const int burst = std::uniform_int_distribution<int>(16, 40)(random_);  // overflows the buffer
      for (int i = 0; i < burst; ++i) send(sink, {pick({'1', '2', 'a', 13, 8}), 0, 0});
    } else if (kind < 93) {
      const int length = std::uniform_int_distribution<int>(250, 300)(random_);  // an over-long line
      for (int i = 0; i < length; ++i) send(sink, {'7', 0, 0});
    } else if (kind < 94) {
      send(sink, {3, 0, platform::kCtrl});  // Ctrl+C
    } else {
      send(sink, {pick({'a', 'Z', ' ', '"', ',', '-', '.'}), 0, 0});
    }
  }

  std::mt19937 random_;
  int64_t budget_;
  int64_t nextKeyAfter_ = 0;  // virtual time since the start
  bool onGraphics_ = false;
};

}  // namespace testing_support

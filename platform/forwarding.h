#pragma once
// A platform that wraps another and passes every call on to it. Recording, replay and the tests'
// wrappers derive from it and override only the calls they change, so none of them can lose a
// call: every call of the seam is pure in Platform, and this class is the one place that must
// forward a new one (the build fails until it does).
#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace platform {

class ForwardingPlatform : public Platform {
 public:
  explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}

  int64_t clockMicros() override { return inner_.clockMicros(); }
  void pollKeys(KeySink& sink) override { inner_.pollKeys(sink); }
  void idle(const Wait& wait) override { inner_.idle(wait); }
  void sleepMicros(int64_t micros) override { inner_.sleepMicros(micros); }
  void present(const Frame& frame) override { inner_.present(frame); }
  void refreshDisplay() override { inner_.refreshDisplay(); }
  int64_t soundFollowOnMicros() const override { return inner_.soundFollowOnMicros(); }
  void soundEvent(const SoundEvent& event) override { inner_.soundEvent(event); }
  void feedAudio(int64_t settledMicros) override { inner_.feedAudio(settledMicros); }
  std::optional<int> quitRequested() override { return inner_.quitRequested(); }
  void showLastScreen(int64_t micros) override { inner_.showLastScreen(micros); }

 protected:
  Platform& inner() { return inner_; }
  const Platform& inner() const { return inner_; }

 private:
  Platform& inner_;
};

}  // namespace platform

// Placeholder until the headless backend is written.
#include "platform/headless/headless_platform.h"

namespace platform::headless {
struct Script {};
struct HeadlessPlatform::Impl {
  int64_t clock = 0;
};
HeadlessPlatform::HeadlessPlatform(std::shared_ptr<const Script>, int64_t start, std::ostream&, std::ostream&)
    : impl_(std::make_unique<Impl>()) {
  impl_->clock = start;
}
HeadlessPlatform::~HeadlessPlatform() = default;
void HeadlessPlatform::setStateProvider(std::function<std::string()>) {}
int64_t HeadlessPlatform::clockMicros() { return impl_->clock += 1000; }
void HeadlessPlatform::pollKeys(KeySink&) { impl_->clock += 1000; }
void HeadlessPlatform::idle() {}
void HeadlessPlatform::sleepMicros(int64_t micros) { impl_->clock += micros; }
void HeadlessPlatform::present(const Frame&) {}
bool HeadlessPlatform::attachSound(SoundSource*) { return false; }
void HeadlessPlatform::soundEvent(const SoundEvent&) {}
std::optional<int> HeadlessPlatform::quitRequested() { return 0; }
int64_t HeadlessPlatform::elapsedMicros() const { return 0; }
}  // namespace platform::headless

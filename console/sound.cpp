// Tones: one entry each, queued behind everything before.
#include "console/sound.h"

#include <cmath>

namespace console {

namespace {
constexpr double kUnitsPerTick = 22.0;
constexpr int kMaxUnits = 65535;
constexpr double kTickLimit = 65536.0;  // durations rounding to this many ticks are refused
constexpr int kLowestFrequencyHz = 37;
}  // namespace

Sound::Sound(Host& host) : host_(host) {}

std::optional<int> Sound::toneUnits(float durationTicks) {
  const double ticks = static_cast<double>(durationTicks);
  if (!(ticks >= 0.0) || std::nearbyint(ticks) >= kTickLimit) return std::nullopt;
  const double units = std::nearbyint(ticks * kUnitsPerTick);
  return units > kMaxUnits ? kMaxUnits : static_cast<int>(units);
}

void Sound::waitFinishedQueued() {
  for (;;) {
    host_.pump();
    if (host_.player().finishedQueued()) break;
    host_.idle();
  }
}

void Sound::enqueue(const SoundEntry& entry) {
  while (!host_.player().tryEnqueue(entry, host_.now())) {
    host_.pump();
    host_.idle();
  }
}

bool Sound::tone(int frequencyHz, float durationTicks) {
  if (frequencyHz < 0 || (frequencyHz > 0 && frequencyHz < kLowestFrequencyHz)) return false;
  const std::optional<int> units = toneUnits(durationTicks);
  if (!units) return false;
  if (*units > 0) {
    waitFinishedQueued();
    enqueue({frequencyHz, *units});
  }
  host_.serviceBreak();
  return true;
}

}  // namespace console

// The clock: seconds since midnight as the PC timer shows them, in ticks of 65536 periods of its
// 1193182 Hz oscillator (about 18.2 a second), and waits measured on it, also across midnight.
#include <cstdio>

#include "console/console.h"

namespace console {

namespace {
constexpr int64_t kMicrosPerDay = 86400LL * 1000000;
constexpr int64_t kOscillatorHz = 1193182;
constexpr int64_t kPeriodsPerTick = 65536;
constexpr int64_t kHundredthsPerSecond = 100;
}  // namespace

int64_t Console::clockHundredths() {
  int64_t micros = host_.now() % kMicrosPerDay;
  if (micros < 0) micros += kMicrosPerDay;
  const int64_t ticks = micros * kOscillatorHz / (kPeriodsPerTick * 1000000);
  return ticks * kPeriodsPerTick * kHundredthsPerSecond / kOscillatorHz;
}

float Console::timer() {
  const int64_t hundredths = clockHundredths();
  // One rounding to single, of the whole value: a sum of singles can miss it by a unit.
  return static_cast<float>(static_cast<double>(hundredths) / kHundredthsPerSecond);
}

std::string Console::timeOfDay() {
  const int64_t hundredths = clockHundredths();
  // The seconds are rounded, so the last half second of the day reads 24:00:00.
  int64_t seconds = hundredths / kHundredthsPerSecond + (hundredths % kHundredthsPerSecond >= 50 ? 1 : 0);
  const int hours = static_cast<int>(seconds / 3600);
  seconds %= 3600;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, static_cast<int>(seconds / 60),
                static_cast<int>(seconds % 60));
  return text;
}

void Console::waitSeconds(double seconds) {
  const double start = timer();
  for (;;) {
    host_.serviceBreak();
    host_.pump();
    const double now = timer();
    double elapsed = now - start;
    if (now < start) elapsed += 86400.0;  // midnight passed
    if (elapsed >= seconds) break;
    host_.idle();
  }
}

}  // namespace console

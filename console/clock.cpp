// The clock: seconds since midnight as the PC timer shows them, in ticks of 65536 periods of its
// 1193182 Hz oscillator (about 18.2 a second), and waits measured on it, also across midnight.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/console.h"

namespace console {

namespace {
constexpr int64_t kMicrosPerDay = 86400LL * 1000000;
constexpr int64_t kOscillatorHz = 1193182;
constexpr int64_t kPeriodsPerTick = 65536;
constexpr int64_t kHundredthsPerSecond = 100;

int64_t hundredthsOfTick(int64_t tick) { return tick * kPeriodsPerTick * kHundredthsPerSecond / kOscillatorHz; }

int64_t hundredthsAt(int64_t clockMicros) {
  int64_t micros = clockMicros % kMicrosPerDay;
  if (micros < 0) micros += kMicrosPerDay;
  return hundredthsOfTick(micros * kOscillatorHz / (kPeriodsPerTick * 1000000));
}

float timerOfHundredths(int64_t hundredths) {
  // One rounding to single, of the whole value: a sum of singles can miss it by a unit.
  return static_cast<float>(static_cast<double>(hundredths) / kHundredthsPerSecond);
}

float timerAt(int64_t clockMicros) { return timerOfHundredths(hundredthsAt(clockMicros)); }

// Seconds from the timer reading `start` to `now`, across midnight.
double secondsBetween(double start, double now) {
  double elapsed = now - start;
  if (now < start) elapsed += 86400.0;  // midnight passed
  return elapsed;
}

// Seconds from the timer reading `start` to the one at `clockMicros`, across midnight.
double secondsSince(double start, int64_t clockMicros) { return secondsBetween(start, timerAt(clockMicros)); }

int64_t dayOf(int64_t clockMicros) {
  return clockMicros / kMicrosPerDay - (clockMicros % kMicrosPerDay < 0 ? 1 : 0);
}

// The timer's tick at a time of day, and the first microsecond of the day at which a tick shows.
int64_t tickAt(int64_t microsOfDay) { return microsOfDay * kOscillatorHz / (kPeriodsPerTick * 1000000); }
int64_t tickStart(int64_t tick) {
  return (tick * kPeriodsPerTick * 1000000 + kOscillatorHz - 1) / kOscillatorHz;
}

// The timer's reading, kept with the clock times of its tick: a wait reads the timer on every
// pass, and the reading changes only about 18 times a second (its divisions are no multiplication
// in WebAssembly, which has no 64-bit multiply-high).
class TimerReadings {
 public:
  float at(int64_t clockMicros) {
    if (clockMicros < from_ || clockMicros >= to_) {
      const int64_t dayStart = dayOf(clockMicros) * kMicrosPerDay;
      const int64_t tick = tickAt(clockMicros - dayStart);
      from_ = dayStart + tickStart(tick);
      to_ = dayStart + std::min(tickStart(tick + 1), kMicrosPerDay);
      value_ = timerAt(clockMicros);
    }
    return value_;
  }

 private:
  int64_t from_ = 0;
  int64_t to_ = 0;  // none kept yet
  float value_ = 0;
};

// The first clock time at or after `fromMicros` whose timer reading is `seconds` past `start`
// (the time grows with the clock from there on, across midnight too).
int64_t endOfWait(double start, double seconds, int64_t fromMicros) {
  int64_t low = fromMicros;
  int64_t high = fromMicros + static_cast<int64_t>(std::ceil(std::max(seconds, 0.0) * 1e6)) + 200'000;
  const float atLow = timerAt(low);
  if (secondsBetween(start, atLow) >= seconds) return low;
  const float atHigh = timerAt(high);
  if (secondsBetween(start, atHigh) < seconds) return high;  // look again then
  const int64_t day = dayOf(low);
  if (dayOf(high) == day && !(atLow < start && atHigh >= start)) {
    // Within one day, and with the reading on one side of `start` all along, the time waited grows
    // with the clock and changes only when the timer ticks: the search goes over the ticks.
    const int64_t dayStart = day * kMicrosPerDay;
    int64_t lowTick = tickAt(low - dayStart);
    int64_t highTick = tickAt(high - dayStart);
    while (highTick - lowTick > 1) {
      const int64_t middle = lowTick + (highTick - lowTick) / 2;
      // The reading at the tick's first microsecond is the tick's.
      (secondsBetween(start, timerOfHundredths(hundredthsOfTick(middle))) >= seconds ? highTick : lowTick) = middle;
    }
    return dayStart + tickStart(highTick);
  }
  while (high - low > 1) {
    const int64_t middle = low + (high - low) / 2;
    (secondsSince(start, middle) >= seconds ? high : low) = middle;
  }
  return high;
}
}  // namespace

int64_t Console::clockHundredths() { return hundredthsAt(host_.now()); }

float Console::timer() { return timerAt(host_.now()); }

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
  TimerReadings timer;
  int64_t reading = host_.now();
  const double start = timer.at(reading);
  int64_t end = endOfWait(start, seconds, reading);
  for (;;) {
    host_.serviceBreak();
    host_.pump();
    reading = host_.now();
    if (secondsBetween(start, timer.at(reading)) >= seconds) break;
    if (end <= reading) end = endOfWait(start, seconds, reading);
    host_.idle({end, true});
  }
}

}  // namespace console

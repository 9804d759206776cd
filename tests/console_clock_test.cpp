// The clock: seconds since midnight in timer ticks, the time of day with its rounding, and waits
// that end on time also across midnight.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "tests/support/test_platform.h"

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;

int64_t at(int hours, int minutes, double seconds) {
  return (hours * 3600LL + minutes * 60LL) * kMicrosPerSecond + std::llround(seconds * kMicrosPerSecond);
}

struct Clock {
  explicit Clock(int64_t startMicros) : platform(startMicros) {}
  testing_support::TestPlatform platform;
  console::Host host{platform};
  console::Console console{host};
};

TEST(ConsoleClock, TimerAndTimeOfDayFromTheTickedClock) {
  struct Case {
    int64_t micros;
    float timer;
    const char* timeOfDay;
  };
  const Case cases[] = {
      {0, 0.0f, "00:00:00"},
      {at(0, 0, 0.05), 0.0f, "00:00:00"},      // the first tick comes after 54.9 ms
      {at(0, 0, 0.06), 0.05f, "00:00:00"},
      {at(0, 0, 1.0), 0.98f, "00:00:01"},      // tick 18 is 0.98 s: rounds to a whole second
      {at(0, 0, 0.52), 0.49f, "00:00:00"},
      {at(0, 0, 0.58), 0.54f, "00:00:01"},     // hundredths 54 add one second
      {at(12, 0, 0), 43199.98f, "12:00:00"},
      {at(9, 59, 59.7), 35999.64f, "10:00:00"},  // carries into minutes and hours
      {at(23, 59, 59.6), 86399.57f, "24:00:00"},  // the last half second of the day
      {at(23, 59, 59.99), 86399.96f, "24:00:00"},
      {kMicrosPerDay, 0.0f, "00:00:00"},       // the next day starts again from 0
      {kMicrosPerDay + at(1, 0, 0), 3599.97f, "01:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.micros);
    Clock a(c.micros);
    EXPECT_FLOAT_EQ(a.console.timer(), c.timer);
    Clock b(c.micros);
    EXPECT_EQ(b.console.timeOfDay(), c.timeOfDay);
  }
}

// The reading is the single nearest to seconds + hundredths / 100, with no rounding on the way:
// adding the hundredths as a single of their own misses by one unit in the last place here.
TEST(ConsoleClock, TimerIsTheNearestSingleToItsHundredths) {
  struct Case {
    int64_t micros;
    float timer;
  };
  const Case cases[] = {
      {at(0, 0, 1.6), 1.59f}, {at(0, 0, 1.95), 1.92f}, {at(0, 0, 2.4), 2.36f},
      {at(0, 0, 3.9), 3.89f}, {at(0, 0, 4.75), 4.72f}, {at(0, 0, 6.55), 6.53f},
      {at(0, 0, 7.0), 6.97f}, {at(23, 59, 59.99), 86399.96f},
  };
  for (const Case& c : cases) {
    Clock clock(c.micros);
    const float timer = clock.console.timer();
    EXPECT_EQ(timer, c.timer) << c.micros << ": " << std::setprecision(9) << timer << " for " << c.timer;
  }
}

TEST(ConsoleClock, TimerAdvancesInTicksOfAbout18PerSecond) {
  Clock clock(at(10, 0, 0));
  float last = clock.console.timer();
  int steps = 0;
  while (clock.platform.now() < at(10, 0, 10)) {
    const float t = clock.console.timer();
    if (t != last) {
      ++steps;
      EXPECT_NEAR(t - last, 0.055, 0.011);
      last = t;
    }
  }
  EXPECT_NEAR(steps, 182, 1);
}

TEST(ConsoleClock, WaitsEndAfterTheirLength) {
  struct Case {
    int64_t startMicros;
    double seconds;
  };
  const Case cases[] = {
      {at(12, 0, 0), 0.4},
      {at(12, 0, 0), 2.5},
      {at(23, 59, 59.99), 0.4},  // across midnight
      {at(23, 59, 58.0), 3.0},
      {at(12, 0, 0), 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.startMicros << " + " << c.seconds);
    Clock clock(c.startMicros);
    clock.console.waitSeconds(c.seconds);
    const double waited = static_cast<double>(clock.platform.now() - c.startMicros) / kMicrosPerSecond;
    // Measured on a clock of 1/18.2 s ticks: within one tick of the length, never a day.
    EXPECT_GE(waited, c.seconds - 0.056);
    EXPECT_LE(waited, c.seconds + 0.056);
  }
}

// The deadline a wait hands the platform is the first clock time at which the reading is the
// wait's length past the one it started from (a day added when the reading is below it, after
// midnight), looked for up to 0.2 s past the length: found here by halving the interval over the
// microseconds, one reading at a time.
TEST(ConsoleClock, AWaitHandsThePlatformTheFirstMomentItsLengthHasPassed) {
  auto readingAt = [](int64_t micros) { return static_cast<double>(Clock(micros).console.timer()); };
  auto reference = [&](int64_t from, double seconds) {
    const double start = readingAt(from);
    auto done = [&](int64_t micros) {
      const double now = readingAt(micros);
      return now - start + (now < start ? 86400.0 : 0.0) >= seconds;
    };
    int64_t low = from;
    int64_t high = from + static_cast<int64_t>(std::ceil(seconds * 1e6)) + 200'000;
    if (done(low) || !done(high)) return done(low) ? low : high;
    while (high - low > 1) (done(low + (high - low) / 2) ? high : low) = low + (high - low) / 2;
    return high;
  };
  std::vector<int64_t> starts = {at(12, 0, 0), at(23, 59, 59.99), at(23, 59, 59.7), at(23, 59, 58.0),
                                 at(0, 0, 0.0), kMicrosPerDay - 1, at(9, 59, 59.99)};
  for (int64_t micros = at(7, 3, 0.0); starts.size() < 40; micros += 987'654'321) starts.push_back(micros % kMicrosPerDay);
  for (const int64_t start : starts) {
    for (const double seconds : {0.1, 0.4, 1.0, 2.5, 3.0}) {
      SCOPED_TRACE(::testing::Message() << start << " + " << seconds);
      Clock clock(start);
      std::optional<int64_t> deadline;
      clock.platform.onIdle = [&](const platform::Wait& wait) {
        if (!deadline) deadline = wait.untilMicros;
      };
      clock.console.waitSeconds(seconds);
      ASSERT_TRUE(deadline);
      EXPECT_EQ(*deadline, reference(start, seconds));
    }
  }
}

// A wait ends at the first of its readings after the start at which the timer is its length
// past the starting reading, whatever the steps between the readings: within one tick, across a
// tick, over many ticks, at midnight.
TEST(ConsoleClock, AWaitEndsAtItsFirstReadingPastItsLength) {
  struct Readings : testing_support::TestPlatform {
    using TestPlatform::TestPlatform;
    int64_t clockMicros() override { return readings.emplace_back(TestPlatform::clockMicros()); }
    std::vector<int64_t> readings;
  };
  auto readingAt = [](int64_t micros) { return static_cast<double>(Clock(micros).console.timer()); };
  uint32_t random = 12345;
  for (const int64_t start : {at(12, 0, 0), at(23, 59, 59.9), at(23, 59, 57.3), kMicrosPerDay - 1, at(0, 0, 0.0),
                              at(6, 30, 0.027), kMicrosPerDay + at(1, 0, 0)}) {
    for (const double seconds : {0.01, 0.1, 0.4, 2.5}) {
      for (const int64_t largestStep : {1, 3'000, 54'925, 140'000}) {
        SCOPED_TRACE(::testing::Message() << start << " + " << seconds << " steps to " << largestStep);
        Readings platform(start);
        platform.setClockJumps(false);
        platform.onPoll = [&] {
          random = random * 1103515245u + 12345u;
          platform.advance(static_cast<int64_t>(random >> 8) % largestStep);
        };
        console::Host host{platform};
        console::Console console{host};
        console.waitSeconds(seconds);
        const std::vector<int64_t>& r = platform.readings;
        ASSERT_GE(r.size(), 3u);
        const double from = readingAt(r.front());
        auto done = [&](int64_t micros) {
          const double now = readingAt(micros);
          return now - from + (now < from ? 86400.0 : 0.0) >= seconds;
        };
        // After the start, each pass reads the clock twice (for the sound, then for the wait).
        EXPECT_TRUE(done(r.back()));
        for (size_t i = 2; i + 1 < r.size(); i += 2) ASSERT_FALSE(done(r[i])) << "reading " << i << " of " << r.size();
      }
    }
  }
}

TEST(ConsoleClock, AWaitStartedAtTheLastReadingOfTheDayHasEndedHalfASecondLater) {
  Clock clock(at(23, 59, 59.99));
  const float first = clock.console.timer();
  clock.console.waitSeconds(0.4);
  const int64_t ended = clock.platform.now();
  Clock later(at(23, 59, 59.99) + kMicrosPerSecond / 2);
  EXPECT_LE(ended, later.platform.now());
  EXPECT_FLOAT_EQ(first, 86399.96f);
  EXPECT_LT(clock.console.timer(), 1.0f);
}

TEST(ConsoleClock, KeysPressedDuringAWaitStayInTheBuffer) {
  Clock clock(at(8, 0, 0));
  clock.platform.pressCharacter('k');
  clock.console.waitSeconds(0.3);
  EXPECT_EQ(clock.platform.keysLeft(), 0u);
  EXPECT_EQ(clock.console.inkey(), "k");
}

}  // namespace

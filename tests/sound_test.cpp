// The sound service on a virtual clock: tone lengths, tones back to back, the game's tunes, the
// default length carried between strings, refused calls, the full queue, and an audio-driven player.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/host.h"
#include "console/sound.h"
#include "tests/support/test_platform.h"

namespace {

using platform::SoundEvent;
// Sound lengths are counted in units and the clock in microseconds. The 64-bit type makes products
// such as 528 * kUnit 64-bit too.
constexpr int64_t kUnit = console::kMicrosPerUnit;

// Built anew for each TEST_F, so every test starts with an empty queue and the starting default
// length. The order of the members matters: the host is built on the platform and the sound on the
// host, and they are destroyed in reverse.
struct SoundTest : ::testing::Test {
  testing_support::TestPlatform platform;
  console::Host host{platform};
  console::Sound sound{host};

  // Moves the clock to `micros` and lets the player catch up.
  void runClockTo(int64_t micros) {
    // The clock only goes forward; a time already past leaves it where it is.
    if (micros > platform.now()) platform.advance(micros - platform.now());
    // Called for its effect on the player, so the time it returns is dropped.
    host.now();
  }
  // Adds up rests as well as tones, so the silent part of each note is included.
  int totalUnits() const {
    int units = 0;
    for (const SoundEvent& event : platform.sounds) units += event.lengthUnits;
    return units;
  }
  // Each entry starts exactly where the one before ends.
  void expectNoGaps() const {
    // Starts at the second entry; with none or one there is nothing to compare and the check
    // passes.
    for (size_t i = 1; i < platform.sounds.size(); ++i) {
      EXPECT_EQ(platform.sounds[i].atMicros, platform.sounds[i - 1].atMicros + platform.sounds[i - 1].lengthUnits * kUnit)
          << "entry " << i;
    }
  }
};

// A tick is 22 units. 0.75 ticks make 16.5 and go down to 16, while 0.25 make 5.5 and go up to 6,
// so plain rounding up of halves would fail. 65535 ticks would be far more units than 65535, and
// the length stops there.
TEST(SoundLengths, TicksBecomeUnitsHalvesToEven) {
  struct Case {
    float ticks;
    int units;
  };
  // 0.15 ticks is 3.3 units; 24 ticks 528; halves (0.25 ticks = 5.5 units) go to the even one.
  const Case cases[] = {{0.1f, 2}, {0.15f, 3}, {0.5f, 11}, {0.7f, 15}, {24.0f, 528}, {0.25f, 6},
                        {0.75f, 16}, {2978.0f, 65516}, {65535.0f, 65535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    // Each length gets its own platform, so sounds[0] is the tone of this row.
    testing_support::TestPlatform platform;
    console::Host host(platform);
    console::Sound sound(host);
    ASSERT_TRUE(sound.tone(440, c.ticks));
    ASSERT_EQ(platform.sounds.size(), 1u);
    EXPECT_EQ(platform.sounds[0].kind, SoundEvent::Kind::Tone);
    EXPECT_EQ(platform.sounds[0].frequencyHz, 440);
    EXPECT_EQ(platform.sounds[0].lengthUnits, c.units);
  }
}

// 0.02 ticks are 0.44 units and round to 0. Such a call succeeds but puts nothing in the queue,
// unlike an illegal one, which returns false.
TEST_F(SoundTest, ATonesOfNoUnitsSoundsNothing) {
  EXPECT_TRUE(sound.tone(440, 0.02f));
  EXPECT_TRUE(sound.tone(440, 0.0f));
  EXPECT_TRUE(platform.sounds.empty());
  EXPECT_TRUE(host.player().idle());
}

// Both tones are 0.5 ticks, or 11 units. The second call waits while the first tone sounds, then
// queues its own before that tone ends, which is what leaves no gap.
TEST_F(SoundTest, TwoTonesFollowEachOtherWithoutAGap) {
  const int64_t called = platform.now();
  ASSERT_TRUE(sound.tone(500, 0.5f));
  const int64_t firstReturned = platform.now();
  ASSERT_TRUE(sound.tone(400, 0.5f));
  const int64_t secondReturned = platform.now();
  // Must be read before runClockTo, which moves the player's clock on.
  const int64_t secondQueued = host.player().clockMicros();  // the call's last look at the clock

  ASSERT_EQ(platform.sounds.size(), 1u) << "the second tone starts only when the first has ended";
  // The first tone began before the second call returned, so 11 units after that return it is sure
  // to have ended.
  runClockTo(secondReturned + 11 * kUnit);
  ASSERT_EQ(platform.sounds.size(), 2u);
  const SoundEvent& first = platform.sounds[0];
  const SoundEvent& second = platform.sounds[1];
  EXPECT_EQ(first.frequencyHz, 500);
  EXPECT_EQ(second.frequencyHz, 400);
  EXPECT_LT(firstReturned - called, 10000) << "the first call returns at once";
  EXPECT_EQ(second.atMicros, first.atMicros + 11 * kUnit);
  // The second call is held until the first tone is in its last unit, and queues its own then.
  EXPECT_GE(secondReturned, first.atMicros + 10 * kUnit);
  // Had the tone been queued at or after this moment, there would have been silence between the
  // two.
  EXPECT_LT(secondQueued, second.atMicros);
}

TEST_F(SoundTest, ALongLowToneLetsTheProgramRunOn) {
  const int64_t called = platform.now();
  ASSERT_TRUE(sound.tone(37, 24.0f));
  EXPECT_LT(platform.now() - called, 10000);
  ASSERT_EQ(platform.sounds.size(), 1u);
  // A copy, not a reference, since an entry added to the vector could move its elements.
  const SoundEvent tone = platform.sounds[0];
  EXPECT_EQ(tone.frequencyHz, 37);
  EXPECT_EQ(tone.lengthUnits, 528);
  // One microsecond before the end the tone still sounds, so the player is not idle, though
  // finishedQueued is already true. At the exact end it becomes idle.
  runClockTo(tone.atMicros + 528 * kUnit - 1);
  EXPECT_FALSE(host.player().idle());
  EXPECT_TRUE(host.player().finishedQueued());
  runClockTo(tone.atMicros + 528 * kUnit);
  EXPECT_TRUE(host.player().idle());
}

TEST_F(SoundTest, FrequencyZeroIsARest) {
  ASSERT_TRUE(sound.tone(0, 0.5f));
  ASSERT_TRUE(sound.tone(300, 0.1f));
  // The rest takes 11 units and the tone 2, so 20 units are enough for both to have started.
  runClockTo(platform.now() + 20 * kUnit);
  ASSERT_EQ(platform.sounds.size(), 2u);
  EXPECT_EQ(platform.sounds[0].kind, SoundEvent::Kind::Rest);
  EXPECT_EQ(platform.sounds[0].lengthUnits, 11);
  EXPECT_EQ(platform.sounds[1].kind, SoundEvent::Kind::Tone);
  expectNoGaps();
}

// A whole note is 800 units, 7/8 sounding and 1/8 silent, each part rounded down. An l8 note is
// 100 units, split into 87 and 12, so it lasts 99. The second tune is then five notes of 99, a
// pause of 50, 200 for e, two of 99 and 400 for c: 1343. The third string shows that capitals,
// spaces and tabs are accepted.
TEST(SoundTunes, TheGamesTunesLastTheirUnitsAndHoldTheCallerToTheLastOne) {
  struct Case {
    const char* music;
    int units;
    std::vector<int> pitchesHz;
  };
  const Case cases[] = {
      {"p10l8gp12ggl5gl10efgefgefl1g", 2043,
       {1568, 1568, 1568, 1568, 1319, 1397, 1568, 1319, 1397, 1568, 1319, 1397, 1568}},
      {"l8ggeagp16l4el8fdl2c", 1343, {1568, 1568, 1319, 1760, 1568, 1319, 1397, 1175, 1047}},
      {" L4\tC D\te F g A b ", 7 * 200, {1047, 1175, 1319, 1397, 1568, 1760, 1976}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    testing_support::TestPlatform platform;
    console::Host host(platform);
    console::Sound sound(host);
    ASSERT_TRUE(sound.play(c.music));
    const int64_t returned = platform.now();
    // front() on an empty vector is undefined, so the test stops here if nothing sounded.
    ASSERT_FALSE(platform.sounds.empty());
    const int64_t start = platform.sounds.front().atMicros;
    std::vector<int> pitches;
    int units = 0;
    for (size_t i = 0; i < platform.sounds.size(); ++i) {
      const SoundEvent& event = platform.sounds[i];
      units += event.lengthUnits;
      // Pauses and the silent ends of notes are rests: they count in the units but have no pitch
      // to list.
      if (event.kind == SoundEvent::Kind::Tone) pitches.push_back(event.frequencyHz);
      if (i > 0) {
        const SoundEvent& before = platform.sounds[i - 1];
        EXPECT_EQ(event.atMicros, before.atMicros + before.lengthUnits * kUnit) << "gap before entry " << i;
      }
    }
    EXPECT_EQ(units, c.units);
    EXPECT_EQ(pitches, c.pitchesHz);
    // play holds its caller until the last unit has begun, which is why all entries are there
    // without moving the clock further.
    EXPECT_GE(returned, start + (c.units - 1) * kUnit);
    EXPECT_LT(host.player().clockMicros(), start + c.units * kUnit) << "released within the last unit";
  }
}

// A string with only a length is legal and queues nothing, but the length stays for the next call:
// c then lasts 800 units and not the 200 of the starting length 4.
TEST_F(SoundTest, TheDefaultLengthCarriesOverBetweenStrings) {
  ASSERT_TRUE(sound.play("l1"));
  EXPECT_TRUE(platform.sounds.empty());
  ASSERT_TRUE(sound.play("c"));
  ASSERT_EQ(platform.sounds.size(), 2u);
  EXPECT_EQ(platform.sounds[0].lengthUnits, 700);  // 7/8 of a whole note sounds
  EXPECT_EQ(platform.sounds[1].lengthUnits, 100);
  EXPECT_EQ(sound.music().defaultLength, 1);
}

TEST_F(SoundTest, AStringLongerThanTheQueueWaitsForRoomAndPlaysWhole) {
  // 30 notes of 12 units (10 sounding, 1 silent): 60 entries, more than the 38 the queue holds.
  ASSERT_TRUE(sound.play("l64" + std::string(30, 'a')));
  EXPECT_EQ(platform.sounds.size(), 60u);
  EXPECT_EQ(totalUnits(), 30 * 11);
  expectNoGaps();
}

// The entry being played stands at the head of the queue and takes one of its 38 places.
TEST_F(SoundTest, TheQueueHolds38EntriesThePlayingOneIncluded) {
  // One time is used for all the calls, so no entry can finish and free a place while the queue is
  // being filled.
  const int64_t now = host.now();
  for (int i = 0; i < 38; ++i) ASSERT_TRUE(host.player().tryEnqueue({440, 1}, now)) << i;
  EXPECT_FALSE(host.player().tryEnqueue({440, 1}, now));
  // After one unit just the first entry has ended. That frees one place, which the next call
  // takes, and the one after it is refused again.
  runClockTo(now + kUnit);
  EXPECT_TRUE(host.player().tryEnqueue({440, 1}, platform.now()));
  EXPECT_FALSE(host.player().tryEnqueue({440, 1}, platform.now()));
}

TEST_F(SoundTest, IllegalCallsAreRefusedWithoutSoundingOrChangingTheState) {
  struct ToneCase {
    int frequencyHz;
    float ticks;
  };
  // The lowest pitch is 37 Hz, so 36 is refused; 0 is missing because it is a rest. 65535.5 ticks
  // is just over the longest legal length.
  const ToneCase tones[] = {{1, 1.0f},      {36, 1.0f},        {-1, 1.0f},
                            {440, -0.5f},   {440, 65535.5f},   {440, std::numeric_limits<float>::quiet_NaN()},
                            {440, INFINITY}, {-32768, 1.0f}};
  for (const ToneCase& c : tones) {
    SCOPED_TRACE(testing::Message() << c.frequencyHz << " Hz, " << c.ticks << " ticks");
    EXPECT_FALSE(sound.tone(c.frequencyHz, c.ticks));
  }
  // Some strings begin well, to show that a refused string has no effect at all: the l8 in l8x
  // must not change the default length, and the g in l8 g h must not sound.
  const char* strings[] = {"l8x", "l0", "l65", "l", "p", "p0", "p65", "c65", "c0", "o4c", "c#", "l8 g h", "l99999999999"};
  for (const char* music : strings) {
    SCOPED_TRACE(music);
    EXPECT_FALSE(sound.play(music));
    EXPECT_EQ(sound.music().defaultLength, 4);
  }
  EXPECT_TRUE(platform.sounds.empty());
  EXPECT_TRUE(host.player().idle());
  // The edges of what is legal.
  EXPECT_TRUE(sound.tone(37, 0.1f));
  // 32767 is the highest pitch tried and, like 37, must be accepted; the next string does the same
  // for 64, the largest length.
  EXPECT_TRUE(sound.tone(32767, 0.1f));
  EXPECT_TRUE(sound.play("l64c64p64"));
}

}  // namespace

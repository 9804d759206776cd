// The tone stream's feeds as an output sees them: where sound begins after silence (and the
// output puts a lead of silence before it) and where it only goes on.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/shared/sound/tone_stream.h"

namespace {

using platform::SoundEvent;
using platform::sound::ToneStream;

constexpr int64_t kFollowOnMicros = 5000;
constexpr int64_t kUnitMicros = 2500;

// Keeps what each feed began with and how many units it wrote.
struct RecordingSink : platform::sound::ToneSink {
  void begin(bool afterSilence) override { begins.push_back(afterSilence); }
  bool hasRoom() override { return true; }
  void write(std::span<const int16_t> /*unit*/, bool /*toneStarts*/) override { ++units; }
  std::vector<bool> begins;
  int units = 0;
};

SoundEvent entry(SoundEvent::Kind kind, int frequencyHz, int lengthUnits, int64_t atMicros) {
  return {kind, frequencyHz, lengthUnits, atMicros};
}

// A tone and the rest that ends it (as a note of a tune ends), and the stream quiet after it;
// then the player's next entry, with the feeds that came between.
TEST(ToneStream, GoesOnWithoutABreakWhereTheNextEntryFollowsOn) {
  const int64_t restEnd = 8 * kUnitMicros;
  struct Case {
    const char* what;
    int64_t settledBefore;  // what the feeds between settled, before the next entry was reported
    int64_t nextAt;         // the next entry's start on the player's clock
    bool afterSilence;
  };
  const Case cases[] = {
      {"started as the rest ended", restEnd, restEnd, false},
      {"started by the player within its follow-on time", restEnd + kFollowOnMicros, restEnd, false},
      {"after silence the player passed", restEnd + kFollowOnMicros + 1, restEnd + kFollowOnMicros + 1, true},
      {"well after silence", restEnd + 100'000, restEnd + 100'000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToneStream stream(kFollowOnMicros);
    RecordingSink sink;
    stream.play(entry(SoundEvent::Kind::Tone, 500, 4, 0));
    stream.play(entry(SoundEvent::Kind::Rest, 0, 4, 4 * kUnitMicros));
    stream.feed(restEnd, sink);
    ASSERT_EQ(sink.units, 8);
    ASSERT_FALSE(stream.streaming()) << "the rest has ended and nothing follows yet";
    stream.feed(c.settledBefore, sink);
    stream.play(entry(SoundEvent::Kind::Tone, 300, 2, c.nextAt));
    stream.feed(c.nextAt, sink);
    EXPECT_EQ(sink.begins, (std::vector<bool>{true, c.afterSilence}));
    EXPECT_GE(sink.units, 10);
  }
}

}  // namespace

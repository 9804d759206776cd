// The recording layer on its own: any sequence of seam calls, recorded over a backend and
// replayed, gets the same answers in the same order; a replay that goes another way stops with
// one line; and every kind of bad file is refused with its place in the file.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/record/recording_format.h"
#include "platform/record/recording_platform.h"
#include "platform/record/replay_platform.h"

namespace {

using platform::KeyEvent;
using platform::record::ReadResult;

// Puts the keys into one string, so order, number and all three fields count in a comparison. A
// key {65, 30, 0} gives "65/30/0 ", and a poll without keys gives an empty string.
std::string keyText(const std::vector<KeyEvent>& keys) {
  std::string text;
  for (const KeyEvent& key : keys)
    text += std::to_string(key.character) + "/" + std::to_string(key.scanCode) + "/" + std::to_string(key.shift) + " ";
  return text;
}

// randomCalls() casts the numbers 0 to 2 to this type, so a fourth call needs a larger modulus
// there and a branch of its own in ask().
enum class Call { Clock, Poll, Quit };

// What one call got.
struct Answer {
  // Tells which of the fields below ask() filled. The other two keep their defaults, so operator==
  // can compare them all without looking at the kind of call.
  Call call;
  int64_t micros = 0;
  std::vector<KeyEvent> keys;
  std::optional<int> quit;
  bool operator==(const Answer& other) const {
    return call == other.call && micros == other.micros && keyText(keys) == keyText(other.keys) && quit == other.quit;
  }
};

// Keeps the keys of a poll in the order the platform hands them over.
struct Collect : platform::KeySink {
  void keyDown(const KeyEvent& key) override { keys.push_back(key); }
  std::vector<KeyEvent> keys;
};

// A backend that answers at random: clock steps of a few usual sizes with some jitter, now and
// then keys, in the end a quit request.
class RandomBackend : public platform::Platform {
 public:
  // All answers come from one generator, so they depend on the seed and on the order of the calls:
  // the same seed asked in another order answers differently.
  explicit RandomBackend(uint32_t seed) : random_(seed) {}
  int64_t clockMicros() override {
    // 1000 and 2000 stand here twice and so come up twice as often, which gives the recorder runs
    // of equal steps to join. The 0 makes two readings equal.
    static constexpr int64_t kSteps[] = {0, 1000, 2000, 1000, 2000, 400000, 2500};
    // About one reading in eight takes a step of 0 to 8999 instead of one from the table. No step
    // is negative, so the clock may stand still but does not run back.
    clock_ += random_() % 8 == 0 ? static_cast<int64_t>(random_() % 9000) : kSteps[random_() % 7];
    return clock_;
  }
  // About one poll in twelve brings one to four keys; the others leave the sink untouched.
  void pollKeys(platform::KeySink& sink) override {
    if (random_() % 12 != 0) return;
    const int count = 1 + static_cast<int>(random_() % 4);
    // The braces evaluate the three draws from left to right, so a seed gives the same keys on
    // every platform. Characters and scan codes take any byte value, the shift state 0 to 31.
    for (int i = 0; i < count; ++i)
      sink.keyDown({static_cast<uint8_t>(random_()), static_cast<uint8_t>(random_()), static_cast<uint8_t>(random_() % 32)});
  }
  void idle(const platform::Wait&) override {}
  void sleepMicros(int64_t) override {}
  void present(const platform::Frame&) override {}
  void refreshDisplay() override {}
  void soundEvent(const platform::SoundEvent&) override {}
  void feedAudio(int64_t) override {}
  int64_t soundFollowOnMicros() const override { return 0; }
  void showLastScreen(int64_t) override {}
  // About one request in 300 quits, with a status of 0 to 3. Status 0 is a quit too, which is why
  // callers test the optional and not its value.
  std::optional<int> quitRequested() override {
    if (random_() % 300 == 0) return static_cast<int>(random_() % 4);
    return std::nullopt;
  }

 private:
  std::mt19937 random_;
  // Noon in microseconds, the same start time that record() gives the recorder. The product is
  // 43,200,000,000, too large for 32 bits, hence the LL.
  int64_t clock_ = 12LL * 3600 * 1'000'000;
};

// Stands behind a replay. It offers no keys and no quit, so those a replay returns must come from
// the recording; its clock still runs at random, so a reading passed through from it would soon
// show as a difference.
class NullBackend : public RandomBackend {
 public:
  NullBackend() : RandomBackend(0) {}
  void pollKeys(platform::KeySink&) override {}
  std::optional<int> quitRequested() override { return std::nullopt; }
};

// Calls in a random order, the same calls twice in a row included, up to the first quit.
std::vector<Call> randomCalls(uint32_t seed, size_t count) {
  // The calls have a generator of their own, so drawing them does not disturb the backend's
  // answers. The list knows nothing of quits; record() cuts it short.
  std::mt19937 random(seed);
  std::vector<Call> calls;
  for (size_t i = 0; i < count; ++i) calls.push_back(static_cast<Call>(random() % 3));
  return calls;
}

// Makes one call and notes its result. Recording and replay both go through here, so their answers
// can be compared directly.
Answer ask(platform::Platform& platform, Call call) {
  Answer answer;
  answer.call = call;
  if (call == Call::Clock) answer.micros = platform.clockMicros();
  if (call == Call::Poll) {
    Collect sink;
    platform.pollKeys(sink);
    answer.keys = sink.keys;
  }
  if (call == Call::Quit) answer.quit = platform.quitRequested();
  return answer;
}

// Plays the calls to a RandomBackend through the recorder and returns the bytes it wrote. The
// answers may be fewer than the calls, so a replay has to follow the answers. There must be at
// least one call, because the last answer is read at the end.
std::vector<uint8_t> record(uint32_t seed, const std::vector<Call>& calls, std::vector<Answer>& answers) {
  std::vector<uint8_t> file;
  RandomBackend backend(seed);
  platform::record::RecordingPlatform recorder(
      backend, [&file](std::span<const uint8_t> bytes) { file.insert(file.end(), bytes.begin(), bytes.end()); }, "9.8.7",
      12LL * 3600 * 1'000'000);
  for (Call call : calls) {
    answers.push_back(ask(recorder, call));
    // The quit is stored before the loop ends, so the last answer holds the exit status for
    // finish() here and in the replay.
    if (answers.back().quit) break;
  }
  // Without a quit the run ends with status 0. A replay has to finish with the same status and
  // state text to count as the same run.
  recorder.finish(answers.back().quit.value_or(0), "cash=500\n");
  return file;
}

// A refused file fails the test with the reader's message, and the empty recording returned in its
// place lets the caller go on without reading an empty optional.
platform::record::Recording decode(const std::vector<uint8_t>& file) {
  ReadResult read = platform::record::readRecording(file);
  EXPECT_TRUE(read.recording) << read.message;
  return read.recording.value_or(platform::record::Recording{});
}

TEST(Recording, AnySequenceOfCallsReplaysWithTheSameAnswers) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    // A third of the calls ask for a quit and one in 300 of those gets it, so a run ends after
    // some 900 calls on average and 3000 mostly suffice to reach a quit.
    const std::vector<Call> calls = randomCalls(seed, 3000);
    std::vector<Answer> recorded;
    const std::vector<uint8_t> file = record(seed, calls, recorded);

    NullBackend backend;
    std::ostringstream err;
    platform::record::ReplayPlatform replay(backend, decode(file), "t.zrr", [&err](const std::string& line) { err << line << '\n'; }, [](int64_t) {});
    for (size_t i = 0; i < recorded.size(); ++i) {
      // Stops at the first difference, since the answers after it would be out of step as well.
      ASSERT_EQ(ask(replay, recorded[i].call), recorded[i]) << "call " << i;
    }
    EXPECT_EQ(replay.finish(recorded.back().quit.value_or(0), "cash=500\n"), recorded.back().quit.value_or(0));
    EXPECT_EQ(err.str(), "");
  }
}

TEST(Recording, WaitsThatRepeatTakeOneEntry) {
  // A clock wait: poll, read the clock, look for a quit, 1 ms a step, for ten virtual minutes.
  std::vector<uint8_t> file;
  // Starts at 0 like the recorder below, so the first reading is 1000 later as are all that
  // follow, and no round differs from the next.
  struct Stepping : NullBackend {
    int64_t clockMicros() override { return clock += 1000; }
    int64_t clock = 0;
  } stepping;
  platform::record::RecordingPlatform steady(
      stepping, [&file](std::span<const uint8_t> bytes) { file.insert(file.end(), bytes.begin(), bytes.end()); }, "1", 0);
  for (int i = 0; i < 600'000; ++i) {
    Collect sink;
    steady.pollKeys(sink);
    steady.clockMicros();
    steady.quitRequested();
  }
  steady.finish(0, "");
  EXPECT_LT(file.size(), 64u);
  const auto recording = decode(file);
  // One entry for the 600,000 equal rounds and one for the end. Polls without keys and quit
  // requests without a quit add no entry; otherwise the rounds could not be joined into one count.
  ASSERT_EQ(recording.entries.size(), 2u);
  EXPECT_EQ(recording.entries[0].count, 600'000u);
}

TEST(Recording, AReplayThatGoesAnotherWayStopsWithOneLine) {
  std::vector<Answer> recorded;
  const std::vector<uint8_t> file = record(7, randomCalls(7, 400), recorded);
  struct Case {
    const char* name;
    // Picks the branch below: 0 leaves the recording at its first poll with keys, 1 leaves out the
    // last five calls, 2 makes all the calls and differs in the state alone.
    int skip;            // calls of the recorded run left out before the program goes its own way
    std::string state;   // the state it ends in
    const char* message;
  };
  const Case cases[] = {
      {"polls where the recording reads the clock", 0, "cash=500\n", "the game asked for a clock reading where the recording holds a key poll"},
      {"ends early", 1, "cash=500\n", "the game ended where the recording goes on"},
      {"ends in another state", 2, "cash=0\n", "the game ended in another state than the recorded run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NullBackend backend;
    std::ostringstream err;
    platform::record::ReplayPlatform replay(backend, decode(file), "t.zrr", [&err](const std::string& line) { err << line << '\n'; }, [](int64_t) {});
    int status = recorded.back().quit.value_or(0);
    if (c.skip == 0) {
      // Reads the clock where the recorded run polled and got keys.
      size_t i = 0;
      while (recorded[i].call != Call::Poll || recorded[i].keys.empty()) ask(replay, recorded[i++].call);
      // The loop stopped before asking for the poll with keys, so that poll is the next entry and
      // this reading contradicts it. It relies on the recorded run holding such a poll.
      ask(replay, Call::Clock);
      // The replay ends a diverged game through the ordinary quit request, with the exit status
      // reserved for this.
      EXPECT_EQ(replay.quitRequested(), platform::record::kExitDiverged);
      status = platform::record::kExitDiverged;
    } else if (c.skip == 1) {
      // Adding 5 to i instead of taking it from the unsigned size avoids a wrap-around in a very
      // short run. Of 12 answers the first 7 are asked for.
      for (size_t i = 0; i + 5 < recorded.size(); ++i) ask(replay, recorded[i].call);
    } else {
      for (const Answer& answer : recorded) ask(replay, answer.call);
    }
    // The result is the diverged status even where the game itself ended with the recorded one.
    EXPECT_EQ(replay.finish(status, c.state), platform::record::kExitDiverged);
    const std::string line = err.str();
    EXPECT_NE(line.find(c.message), std::string::npos) << line;
    EXPECT_NE(line.find("(the entry at byte "), std::string::npos) << line;
    EXPECT_NE(line.find("recorded by zelto-race 9.8.7"), std::string::npos) << line;
    // The callback adds one line break per message, so this counts messages: a divergence already
    // reported during the run must not be reported again by finish().
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  }
}

// A chunk of the file format around `payload`.
std::vector<uint8_t> chunk(const std::vector<uint8_t>& payload) {
  // The length is written as a single byte, enough for the payloads here of at most 12 bytes. The
  // checksum covers the payload without this byte.
  std::vector<uint8_t> out{static_cast<uint8_t>(payload.size())};
  out.insert(out.end(), payload.begin(), payload.end());
  const uint32_t crc = platform::record::crc32(payload);
  // Lowest byte first: a checksum of 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return out;
}

// Takes the first part by value, so magic, start and good stay unchanged and can be built upon
// several times.
std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Recording, BadFilesAreNamedWithTheirPlace) {
  // A small good file: magic, version 1, a header chunk for version "1" at 00:00:00, one chunk of
  // entries: a clock reading 1000 later, a key, the end with status 0 and state "a".
  const std::vector<uint8_t> magic = {'Z', 'R', 'R', 'E', 'C', '\r', '\n', 0x1a};
  const std::vector<uint8_t> start = concat(concat(magic, {1}), chunk({1, '1', 0}));  // 8 + 1 + 8 = 17 bytes
  // Numbers hold seven bits a byte, lowest first, and clock steps are doubled to leave odd numbers
  // for negative ones: 0xd0 0x0f is 80 + 15 * 128 = 2000, a step of 1000. The payload starts at
  // byte 18, after the length at 17, and the file ends at 34.
  const std::vector<uint8_t> entries = chunk({1, 0xd0, 0x0f, 3, 1, 'x', 0, 0, 0, 0, 1, 'a'});
  const std::vector<uint8_t> good = concat(start, entries);
  ASSERT_TRUE(platform::record::readRecording(good).recording) << platform::record::readRecording(good).message;

  std::vector<uint8_t> flipped = good;
  flipped[17 + 5] ^= 0x01;  // inside the key entry
  std::vector<uint8_t> newer = good;
  // Must stay above the newest version the reader knows, which the expected message gives as 2.
  newer[8] = 3;
  // The checksum from chunk() is right, so the reader gets as far as the entries. The clock entry
  // fills bytes 18 to 20 and the unknown tag stands at 21.
  const std::vector<uint8_t> unknownTag = concat(start, chunk({1, 0xd0, 0x0f, 0xa0}));
  // Announces two keys but holds the three bytes of one. The keys start at byte 20, the place
  // reported.
  const std::vector<uint8_t> entryPastItsChunk = concat(start, chunk({3, 2, 'x', 0, 0}));
  const std::vector<uint8_t> afterTheEnd = concat(good, chunk({1, 0}));
  // The odd number 1 is a step of -1, one microsecond before the header's start time of 0.
  const std::vector<uint8_t> backwards = concat(start, chunk({1, 0x01}));  // a reading before midnight
  // The five bytes after the tag are 1 + 4 * 2^28, one more than the limit. The file is tiny, so
  // the count itself has to be refused.
  const std::vector<uint8_t> endless = concat(start, chunk({2, 0x81, 0x80, 0x80, 0x80, 0x04, 1, 2}));  // 2^30 + 1

  using Error = ReadResult::Error;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    Error error;
    // For a truncated file this is its length, where the next byte was missing; for a corrupted
    // one it is the chunk or the place inside it that is at fault.
    size_t offset;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"empty", {}, Error::Truncated, 0, "truncated at byte 0: the file is empty"},
      {"inside the magic word", {'Z', 'R', 'R'}, Error::Truncated, 3, "truncated at byte 3, inside the magic word"},
      {"foreign", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0}, Error::Foreign, 0,
       "not a Zelto Race recording: no magic word at byte 0"},
      {"magic only", magic, Error::Truncated, 8, "truncated at byte 8, inside the format version"},
      {"header only", start, Error::Truncated, 17, "truncated at byte 17: the recording has no end entry"},
      {"cut in the middle of an entry", std::vector<uint8_t>(good.begin(), good.begin() + 22), Error::Truncated, 22,
       "truncated at byte 22: the chunk at byte 17 needs 12 bytes more"},
      {"cut in the checksum", std::vector<uint8_t>(good.begin(), good.end() - 1), Error::Truncated, good.size() - 1, "truncated at byte 33: the chunk at byte 17 needs 1 bytes more"},
      {"a flipped byte", flipped, Error::Corrupted, 17, "corrupted at byte 17: the chunk's checksum does not match"},
      {"newer version", newer, Error::TooNew, 8, "format version 3 at byte 8 is newer than this program reads (2)"},
      {"unknown entry", unknownTag, Error::Corrupted, 21, "corrupted at byte 21: an unknown entry (tag 160)"},
      {"entry past its chunk", entryPastItsChunk, Error::Corrupted, 20, "corrupted at byte 20: keys that run past the end of their chunk"},
      {"a chunk after the end", afterTheEnd, Error::Corrupted, good.size(), "corrupted at byte 34: a chunk after the end entry"},
      {"too many readings to replay", endless, Error::Corrupted, 18, "corrupted at byte 18: more than 2^30 clock readings in all"},
      {"a clock before midnight", backwards, Error::Corrupted, 18, "corrupted at byte 18: a clock reading outside the clock's range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult read = platform::record::readRecording(c.bytes);
    EXPECT_FALSE(read.recording);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.offset, c.offset);
    EXPECT_EQ(read.message, c.message);
  }
}

TEST(Recording, EveryCutOfARealFileIsTruncatedAndEveryFlippedBitIsCaught) {
  std::vector<Answer> recorded;
  const std::vector<uint8_t> file = record(11, randomCalls(11, 2000), recorded);
  // Includes cuts exactly between two chunks, where what is left is well formed and just the
  // missing end entry gives the cut away.
  for (size_t size = 0; size < file.size(); ++size) {
    const ReadResult read = platform::record::readRecording(std::span(file.data(), size));
    ASSERT_EQ(read.error, ReadResult::Error::Truncated) << "cut at " << size << ": " << read.message;
  }
  // Starts behind the eight bytes of the magic word and the version byte, which no checksum
  // covers.
  for (size_t at = 9; at < file.size(); ++at) {
    std::vector<uint8_t> bad = file;
    bad[at] ^= 0x10;
    const ReadResult read = platform::record::readRecording(bad);
    // Leaves the kind of error open: a changed length byte, for one, can make the chunk seem to
    // run past the end of the file.
    ASSERT_FALSE(read.recording) << "flipped at " << at;
    EXPECT_LE(read.offset, bad.size());
  }
}

}  // namespace

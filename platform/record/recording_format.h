#pragma once
// The recording file: every answer the program got across the platform seam, in the order it
// asked, so that a replay can give it the same answers again.
//
//   magic     8 bytes "ZRREC\r\n\x1a"
//   version   varint, the format version (kFormatVersion)
//   chunks    each: varint length (1 to kMaxChunkBytes), that many bytes, their CRC-32 (4 bytes,
//             little-endian); the first chunk is the header, the others hold entries
//   header    varint length + the program's version (UTF-8), varint: the clock at start
//             (microseconds after midnight); from version 2, varint: the backend's sound
//             follow-on time (microseconds; version 1 recordings were all made with 0)
//   entries   a tag byte and its fields; an entry never spans two chunks; the last is End
//
// Varints are unsigned LEB128 (7 bits a byte, low bits first, at most 10 bytes); signed numbers
// are zigzag-coded first (0, -1, 1, -2 ... as 0, 1, 2, 3 ...).
//
// A call of the seam takes the next entry when it is of its kind; otherwise it gets the plain
// answer (no keys, no quit). Clock readings are always written, as differences from the reading
// before (the first from the clock at start); a run of readings whose differences repeat a cycle
// of up to kMaxCycle differences (a wait that polls and reads the clock alike each pass) takes one
// entry.
// EmptyPolls and QuietChecks are written only where a plain answer is followed by a call of the
// same kind with nothing else written between them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/checksum/crc32.h"

namespace platform::record {

inline constexpr uint8_t kMagic[8] = {'Z', 'R', 'R', 'E', 'C', '\r', '\n', 0x1a};
inline constexpr uint64_t kFormatVersion = 2;
// The longest sound follow-on time a header may hold.
inline constexpr int64_t kMaxFollowOnMicros = 1'000'000;
inline constexpr size_t kMaxChunkBytes = 1 << 16;
inline constexpr size_t kMaxKeysPerPoll = 16384;
inline constexpr size_t kMaxTextBytes = 1 << 16;  // the program's version, the final state
inline constexpr size_t kMaxCycle = 8;
// Clock readings in a whole file at most (some 36 days of play in the window); a replay lasts as
// many readings as its file holds, so a file that holds more is refused.
inline constexpr uint64_t kMaxReadings = uint64_t{1} << 30;

enum Tag : uint8_t {
  kTagEnd = 0,          // zigzag status, varint length + the final `state` text
  kTagClock = 1,        // zigzag difference
  kTagClockRun = 2,     // varint count (2 or more), varint cycle length (1 to kMaxCycle, at most
                        // the count), the cycle's zigzag differences: reading i is the reading
                        // before plus difference i modulo the cycle length
  kTagKeys = 3,         // varint count (1 to kMaxKeysPerPoll), then character, scan code, shift
  kTagEmptyPolls = 4,   // varint count (1 or more) of polls that delivered nothing
  kTagQuit = 5,         // zigzag status: the program must end
  kTagQuietChecks = 6,  // varint count (1 or more) of quit checks that found nothing
};

struct Entry {
  enum class Kind : uint8_t { Clock, Keys, EmptyPolls, Quit, QuietChecks, End };
  Kind kind = Kind::End;
  size_t offset = 0;         // of the tag byte in the file
  std::vector<int64_t> cycleMicros;  // Clock: the differences, repeated in turn
  uint64_t count = 0;        // Clock: readings; EmptyPolls, QuietChecks: calls
  std::vector<KeyEvent> keys;  // Keys
  int status = 0;            // Quit, End
  std::string state;         // End: the game's `state` dump when the run ended
};

struct Recording {
  uint64_t formatVersion = kFormatVersion;
  std::string programVersion;
  int64_t startClockMicros = 0;
  // The backend's answer to soundFollowOnMicros(): it decides where a late tone starts, so the
  // program must get it again in a replay.
  int64_t soundFollowOnMicros = 0;
  std::vector<Entry> entries;  // the last one is End
};

struct ReadResult {
  enum class Error : uint8_t { None, Foreign, TooNew, Truncated, Corrupted };
  std::optional<Recording> recording;
  Error error = Error::None;
  size_t offset = 0;    // where the fault is
  std::string message;  // what is wrong, with the offset
};

// Checks and decodes a whole file; never reads outside `bytes`.
ReadResult readRecording(std::span<const uint8_t> bytes);

// The program's exit status for a fault: 10 not a recording, 11 a newer format, 12 truncated,
// 13 corrupted.
int exitStatusFor(ReadResult::Error error);

// Turns the answers into the file's bytes, a chunk at a time.
class Encoder {
 public:
  // Without a clock at start, the first clock reading stands for it; the header waits for it.
  Encoder(std::string programVersion, std::optional<int64_t> startClockMicros, int64_t soundFollowOnMicros = 0);

  void clockReading(int64_t micros);
  void poll(std::span<const KeyEvent> keys);
  void quitCheck(std::optional<int> status);
  // The last entry; everything left is put into chunks.
  void end(int status, const std::string& state);

  // The bytes made since the last call: whole chunks only.
  std::vector<uint8_t> takeBytes();

 private:
  void writeHeader(int64_t startClockMicros);
  void flushRun();
  void writeSingles(size_t count);  // the oldest pending differences, one entry each
  void beginEntry(Entry::Kind kind);  // writes the plain answers this entry must not swallow
  void closeEntry();                  // a chunk is sent once it is large enough
  void sealChunk();

  std::string programVersion_;
  std::optional<int64_t> startClockMicros_;
  int64_t soundFollowOnMicros_ = 0;
  bool headerWritten_ = false;
  std::vector<uint8_t> out_;
  std::vector<uint8_t> chunk_;
  int64_t lastMicros_ = 0;
  std::vector<int64_t> pending_;  // differences not yet written, none of them in a run
  std::vector<int64_t> cycle_;    // the run's cycle, while there is a run
  uint64_t runCount_ = 0;
  uint64_t emptyPolls_ = 0;    // plain answers since the last entry
  uint64_t quietChecks_ = 0;
  bool ended_ = false;
};

// The chunks' checksum.
using platform::shared::crc32;

}  // namespace platform::record

/*
 * Writes and reads a recording of what a platform answered during a run: a magic word, a format
 * version, then chunks of a length, a payload and a checksum. The first chunk is the header and
 * the later ones hold tagged entries. The Encoder takes the answers call by call, holds back
 * repeated ones to shorten them, gathers entries in chunk_ and seals them into out_, from where
 * takeBytes fetches them. readRecording checks each chunk before an EntryDecoder takes it apart.
 * Clock entries are differences, so both sides carry a last reading that starts from the header's
 * clock.
 */
#include "platform/record/recording_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace platform::record {

namespace {

// Tested only after a whole entry, so a chunk may grow past this by the length of its last entry,
// and an entry is never split between chunks.
constexpr size_t kChunkTarget = 4096;  // a chunk is sealed once it holds this much

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. For -1 the shifted value ends in 0 with the other bits set, and the xor
// with all ones leaves 1.
uint64_t zigzag(int64_t value) {
  return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}

int64_t unzigzag(uint64_t value) { return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1); }

// Seven bits a byte, lowest first, with the top bit set while more bytes follow. 300 gives 0xAC
// and then 0x02: its low seven bits are 0x2C with 0x80 added, and 300 >> 7 is 2.
void putVarint(std::vector<uint8_t>& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

void putText(std::vector<uint8_t>& out, const std::string& text) {
  // Longer text is cut rather than refused, because the reader rejects a length above the same
  // limit.
  const size_t size = std::min(text.size(), kMaxTextBytes);
  putVarint(out, size);
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
}

void putChunk(std::vector<uint8_t>& out, std::span<const uint8_t> payload) {
  putVarint(out, payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
  // The checksum covers the payload but not the length before it, and is stored low byte first, as
  // readRecording puts it together again.
  const uint32_t crc = crc32(payload);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
}

// Reads fields from one span, remembering where in the file it starts; every read is checked.
class Cursor {
 public:
  Cursor(std::span<const uint8_t> bytes, size_t base) : bytes_(bytes), base_(base) {}
  bool atEnd() const { return pos_ >= bytes_.size(); }
  // Counted from the start of the file even inside a chunk, thanks to base_, so error messages
  // give a position in the whole file.
  size_t offset() const { return base_ + pos_; }
  size_t left() const { return bytes_.size() - pos_; }

  // nullopt when the bytes end inside the varint or it is longer than 64 bits.
  std::optional<uint64_t> varint(bool& endedInside) {
    uint64_t value = 0;
    endedInside = false;
    for (int shift = 0; shift < 64; shift += 7) {
      if (atEnd()) {
        endedInside = true;
        return std::nullopt;
      }
      const uint8_t byte = bytes_[pos_++];
      // Nine bytes have filled 63 bits, so the tenth may add only a single bit. The test also
      // catches a continuation bit there, so an eleventh byte is never read.
      if (shift == 63 && byte > 1) return std::nullopt;
      value |= static_cast<uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
  }
  std::optional<uint8_t> byte() {
    if (atEnd()) return std::nullopt;
    return bytes_[pos_++];
  }
  // The count is not checked here: callers compare it with left() first, as subspan past the end
  // is undefined.
  std::span<const uint8_t> take(size_t count) {
    auto part = bytes_.subspan(pos_, count);
    pos_ += count;
    return part;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t base_;
  size_t pos_ = 0;
};

std::string at(size_t offset) { return "at byte " + std::to_string(offset); }

ReadResult failure(ReadResult::Error error, size_t offset, std::string what) {
  ReadResult result;
  result.error = error;
  result.offset = offset;
  result.message = std::move(what);
  return result;
}

// Decodes the entries of one chunk. Returns an empty string or what is wrong (the offset in `where`).
class EntryDecoder {
 public:
  // One decoder serves the whole file, so the last clock reading, the total of readings and the
  // end mark carry over from chunk to chunk. The clock is held by reference because the header,
  // read after this object is made, sets its first value.
  EntryDecoder(Recording& recording, int64_t& lastMicros) : recording_(recording), lastMicros_(lastMicros) {}

  std::string decode(Cursor& in, size_t& where) {
    while (!in.atEnd()) {
      const size_t start = in.offset();
      where = start;
      if (ended_) return "an entry after the end entry";
      const uint8_t tag = *in.byte();
      Entry entry;
      entry.offset = start;
      bool inside = false;
      auto number = [&](uint64_t& value) {
        where = in.offset();
        // The position was moved to this field just before, so a malformed field is reported where
        // it begins and not where its entry begins.
        auto read = in.varint(inside);
        if (!read) return false;
        value = *read;
        return true;
      };
      // A value that cannot be: the entry is named by where it starts.
      auto atEntry = [&](std::string what) {
        where = start;
        return what;
      };
      auto broken = [&](const std::string& field) {
        return inside ? field + " runs past the end of its chunk" : "a malformed " + field;
      };
      uint64_t value = 0;
      switch (tag) {
        case kTagClock:
        case kTagClockRun: {
          entry.kind = Entry::Kind::Clock;
          // A single reading is treated as a run of one with a cycle of one difference, so the
          // range checks below serve both tags.
          entry.count = 1;
          uint64_t cycle = 1;
          if (tag == kTagClockRun) {
            if (!number(entry.count)) return broken("count of clock readings");
            if (!number(cycle)) return broken("cycle length");
            // Checked before the differences are read, so a made-up cycle length cannot make the
            // list below grow without bound.
            if (entry.count < 2 || cycle < 1 || cycle > kMaxCycle || cycle > entry.count)
              return atEntry("a run of " + std::to_string(entry.count) + " clock readings in cycles of " + std::to_string(cycle));
          }
          for (uint64_t i = 0; i < cycle; ++i) {
            if (!number(value)) return broken("clock difference");
            entry.cycleMicros.push_back(unzigzag(value));
          }
          // Every reading of the run must stay on the clock's line: the lowest and the highest
          // lie within a cycle of the first or of the last whole cycle.
          constexpr int64_t kLimit = INT64_MAX / 4;
          constexpr int64_t kLargestDelta = int64_t{1} << 40;
          // sum is how far one whole cycle moves the clock, while lowest and highest are the
          // furthest points on the way, seen from its start. For differences 10 and -4 they are 6,
          // 0 and 10.
          int64_t sum = 0, lowest = 0, highest = 0;
          for (int64_t delta : entry.cycleMicros) {
            if (delta > kLargestDelta || delta < -kLargestDelta) return atEntry("a clock difference of " + std::to_string(delta) + " microseconds");
            sum += delta;
            lowest = std::min(lowest, sum);
            highest = std::max(highest, sum);
          }
          const uint64_t tail = entry.count % cycle;
          // readings_ never exceeds the limit, so the subtraction cannot wrap, whereas adding a
          // huge count first could. The limit is needed because a few bytes can claim any number
          // of readings.
          if (entry.count > kMaxReadings - readings_) return atEntry("more than 2^30 clock readings in all");
          readings_ += entry.count;
          const int64_t cycles = static_cast<int64_t>(entry.count / cycle);
          int64_t travel = 0, low = 0, high = 0, last = 0;
          // The builtins return true when the result does not fit in 64 bits, which refuses the
          // entry before a wrapped value is used. The last two tests keep the readings between 0
          // and kLimit, written so that they need no further sum that might overflow.
          if (__builtin_mul_overflow(cycles, sum, &travel) || __builtin_add_overflow(lastMicros_, std::min<int64_t>(0, travel), &low) ||
              __builtin_add_overflow(lastMicros_, std::max<int64_t>(0, travel), &high) || low < -lowest ||
              high > kLimit - highest)
            return atEntry("a clock reading outside the clock's range");
          // Whole cycles are skipped by multiplication and only the rest is added up. From 1000,
          // five readings with differences 10 and -4 are two cycles, which give 1012, and a tail
          // of one, which gives 1022.
          last = lastMicros_ + travel;
          for (uint64_t i = 0; i < tail; ++i) last += entry.cycleMicros[i];
          lastMicros_ = last;
          break;
        }
        case kTagKeys: {
          entry.kind = Entry::Kind::Keys;
          if (!number(value)) return broken("count of keys");
          if (value < 1 || value > kMaxKeysPerPoll) return atEntry("a poll with " + std::to_string(value) + " keys");
          where = in.offset();
          // A key takes three bytes, character, scan code and shift, in the order in which
          // Encoder::poll writes them.
          if (in.left() < value * 3) return "keys that run past the end of their chunk";
          for (uint64_t i = 0; i < value; ++i) {
            auto bytes = in.take(3);
            entry.keys.push_back({bytes[0], bytes[1], bytes[2]});
          }
          break;
        }
        case kTagEmptyPolls:
        case kTagQuietChecks:
          entry.kind = tag == kTagEmptyPolls ? Entry::Kind::EmptyPolls : Entry::Kind::QuietChecks;
          if (!number(entry.count)) return broken("count of calls");
          if (entry.count < 1) return atEntry("a count of no calls");
          break;
        case kTagQuit:
        case kTagEnd: {
          entry.kind = tag == kTagQuit ? Entry::Kind::Quit : Entry::Kind::End;
          if (!number(value)) return broken("exit status");
          const int64_t status = unzigzag(value);
          if (status < 0 || status > 255) return atEntry("an exit status of " + std::to_string(status));
          entry.status = static_cast<int>(status);
          if (tag == kTagEnd) {
            if (!number(value)) return broken("length of the final state");
            where = in.offset();
            if (value > kMaxTextBytes || value > in.left()) return "a final state that runs past the end of its chunk";
            auto text = in.take(value);
            entry.state.assign(text.begin(), text.end());
            // From here on a further entry in this chunk is refused at the top of the loop, and a
            // further chunk by readRecording.
            ended_ = true;
          }
          break;
        }
        default:
          return "an unknown entry (tag " + std::to_string(tag) + ")";
      }
      recording_.entries.push_back(std::move(entry));
    }
    return {};
  }

  bool ended() const { return ended_; }

 private:
  // Counts over the whole file, not per chunk, so many small runs cannot get round the limit.
  uint64_t readings_ = 0;
  Recording& recording_;
  int64_t& lastMicros_;
  bool ended_ = false;
};

}  // namespace

ReadResult readRecording(std::span<const uint8_t> bytes) {
  using Error = ReadResult::Error;
  if (bytes.empty()) return failure(Error::Truncated, 0, "truncated at byte 0: the file is empty");
  // Only the bytes present are compared, so a file that breaks off inside a matching magic word is
  // reported as truncated, and one that differs earlier as foreign.
  const size_t magicBytes = std::min(bytes.size(), sizeof kMagic);
  if (std::memcmp(bytes.data(), kMagic, magicBytes) != 0)
    return failure(Error::Foreign, 0, "not a Zelto Race recording: no magic word at byte 0");
  if (bytes.size() < sizeof kMagic)
    return failure(Error::Truncated, bytes.size(), "truncated " + at(bytes.size()) + ", inside the magic word");

  Cursor file(bytes, 0);
  file.take(sizeof kMagic);
  bool inside = false;
  const size_t versionAt = file.offset();
  auto version = file.varint(inside);
  if (!version) {
    if (inside) return failure(Error::Truncated, bytes.size(), "truncated " + at(bytes.size()) + ", inside the format version");
    return failure(Error::Corrupted, versionAt, "corrupted " + at(versionAt) + ": a malformed format version");
  }
  // Decided before any chunk is read, since a newer format may lay out its chunks differently.
  if (*version > kFormatVersion)
    return failure(Error::TooNew, versionAt,
                   "format version " + std::to_string(*version) + " " + at(versionAt) +
                       " is newer than this program reads (" + std::to_string(kFormatVersion) + ")");
  if (*version == 0) return failure(Error::Corrupted, versionAt, "corrupted " + at(versionAt) + ": format version 0");

  Recording recording;
  recording.formatVersion = *version;
  int64_t lastMicros = 0;
  EntryDecoder decoder(recording, lastMicros);
  bool header = true;
  while (!file.atEnd()) {
    const size_t chunkAt = file.offset();
    auto length = file.varint(inside);
    if (!length) {
      if (inside)
        return failure(Error::Truncated, bytes.size(),
                       "truncated " + at(bytes.size()) + ", inside the length of the chunk at byte " + std::to_string(chunkAt));
      return failure(Error::Corrupted, chunkAt, "corrupted " + at(chunkAt) + ": a malformed chunk length");
    }
    // Tested before the bytes left are looked at, so an absurd length is reported as corruption
    // and not as a file that is too short.
    if (*length < 1 || *length > kMaxChunkBytes)
      return failure(Error::Corrupted, chunkAt, "corrupted " + at(chunkAt) + ": a chunk of " + std::to_string(*length) + " bytes");
    // The 4 is the checksum. With a length of 10 and 9 bytes left, the message says that 5 more
    // are needed.
    if (file.left() < *length + 4)
      return failure(Error::Truncated, bytes.size(),
                     "truncated " + at(bytes.size()) + ": the chunk at byte " + std::to_string(chunkAt) + " needs " +
                         std::to_string(*length + 4 - file.left()) + " bytes more");
    const size_t payloadAt = file.offset();
    auto payload = file.take(*length);
    auto stored = file.take(4);
    const uint32_t crc = uint32_t{stored[0]} | uint32_t{stored[1]} << 8 | uint32_t{stored[2]} << 16 | uint32_t{stored[3]} << 24;
    if (crc != crc32(payload))
      return failure(Error::Corrupted, chunkAt, "corrupted " + at(chunkAt) + ": the chunk's checksum does not match");
    Cursor in(payload, payloadAt);
    size_t where = payloadAt;
    if (header) {
      header = false;
      auto versionLength = in.varint(inside);
      if (!versionLength || *versionLength > kMaxTextBytes || *versionLength > in.left())
        return failure(Error::Corrupted, payloadAt, "corrupted " + at(payloadAt) + ": a malformed header");
      auto text = in.take(*versionLength);
      recording.programVersion.assign(text.begin(), text.end());
      const size_t clockAt = in.offset();
      auto start = in.varint(inside);
      if (!start || *start > static_cast<uint64_t>(INT64_MAX))
        return failure(Error::Corrupted, clockAt, "corrupted " + at(clockAt) + ": a malformed header");
      // Version 1 has no such field; its recordings keep the value that Recording starts with.
      if (*version >= 2) {
        const size_t followOnAt = in.offset();
        auto followOn = in.varint(inside);
        if (!followOn || *followOn > static_cast<uint64_t>(kMaxFollowOnMicros))
          return failure(Error::Corrupted, followOnAt, "corrupted " + at(followOnAt) + ": a malformed header");
        recording.soundFollowOnMicros = static_cast<int64_t>(*followOn);
      }
      // The header has to fill its chunk exactly; extra bytes are an error and are not skipped.
      if (!in.atEnd()) return failure(Error::Corrupted, in.offset(), "corrupted " + at(in.offset()) + ": a malformed header");
      recording.startClockMicros = static_cast<int64_t>(*start);
      // The first clock difference counts from here, so this has to be set before the decoder sees
      // its first chunk.
      lastMicros = recording.startClockMicros;
      continue;
    }
    if (decoder.ended())
      return failure(Error::Corrupted, chunkAt, "corrupted " + at(chunkAt) + ": a chunk after the end entry");
    std::string wrong = decoder.decode(in, where);
    if (!wrong.empty()) return failure(Error::Corrupted, where, "corrupted " + at(where) + ": " + wrong);
  }
  if (header) return failure(Error::Truncated, bytes.size(), "truncated " + at(bytes.size()) + ": no header");
  // A file cut exactly between two chunks has no broken chunk to show for it, so only the missing
  // end entry reveals the loss.
  if (!decoder.ended())
    return failure(Error::Truncated, bytes.size(), "truncated " + at(bytes.size()) + ": the recording has no end entry");
  ReadResult result;
  result.recording = std::move(recording);
  return result;
}

// None gives 13 just as Corrupted does, so the status alone does not tell that a read went well.
int exitStatusFor(ReadResult::Error error) {
  switch (error) {
    case ReadResult::Error::Foreign:
      return 10;
    case ReadResult::Error::TooNew:
      return 11;
    case ReadResult::Error::Truncated:
      return 12;
    case ReadResult::Error::Corrupted:
    case ReadResult::Error::None:
      break;
  }
  return 13;
}

Encoder::Encoder(std::string programVersion, std::optional<int64_t> startClockMicros, int64_t soundFollowOnMicros)
    : programVersion_(std::move(programVersion)), startClockMicros_(startClockMicros),
      soundFollowOnMicros_(std::clamp<int64_t>(soundFollowOnMicros, 0, kMaxFollowOnMicros)) {
  // Without a start clock the header waits for the first reading, which then becomes the start, or
  // for the first sealed chunk, which starts it at 0.
  if (startClockMicros_) writeHeader(*startClockMicros_);
}

void Encoder::writeHeader(int64_t startClockMicros) {
  if (headerWritten_) return;
  headerWritten_ = true;
  // The start is stored as an unsigned varint, so a negative one is raised to 0. lastMicros_ takes
  // the raised value, the same one that the reader will begin from.
  lastMicros_ = std::max<int64_t>(startClockMicros, 0);
  out_.insert(out_.end(), std::begin(kMagic), std::end(kMagic));
  putVarint(out_, kFormatVersion);
  std::vector<uint8_t> header;
  putText(header, programVersion_);
  putVarint(header, static_cast<uint64_t>(lastMicros_));
  putVarint(header, static_cast<uint64_t>(soundFollowOnMicros_));
  putChunk(out_, header);
}

void Encoder::writeSingles(size_t count) {
  for (size_t i = 0; i < count; ++i) {
    chunk_.push_back(kTagClock);
    putVarint(chunk_, zigzag(pending_[i]));
    closeEntry();
  }
  // The oldest differences go first and the rest stay pending, so their order in time is kept.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
}

// Writes out the clock readings held back so far. A run and pending differences never exist
// together: starting a run empties pending_, and while it lasts nothing is added there, so writing
// one after the other cannot mix up their order.
void Encoder::flushRun() {
  if (runCount_ > 0) {
    chunk_.push_back(kTagClockRun);
    putVarint(chunk_, runCount_);
    putVarint(chunk_, cycle_.size());
    for (int64_t delta : cycle_) putVarint(chunk_, zigzag(delta));
    runCount_ = 0;
    cycle_.clear();
    closeEntry();
  }
  writeSingles(pending_.size());
}

void Encoder::beginEntry(Entry::Kind kind) {
  // The clock readings held back happened before the new entry and have to stand before it in the
  // chunk.
  flushRun();
  // A plain answer followed by a call of the same kind, nothing written between: write it out.
  if (kind == Entry::Kind::Keys && emptyPolls_ > 0) {
    chunk_.push_back(kTagEmptyPolls);
    // Two empty polls and then one with a key give a count of 2 followed by the keys. With a clock
    // reading or another entry between, the counter has been reset and nothing is written for
    // them.
    putVarint(chunk_, emptyPolls_);
  }
  if (kind == Entry::Kind::Quit && quietChecks_ > 0) {
    chunk_.push_back(kTagQuietChecks);
    putVarint(chunk_, quietChecks_);
  }
  emptyPolls_ = 0;
  quietChecks_ = 0;
}

void Encoder::closeEntry() {
  if (chunk_.size() >= kChunkTarget) sealChunk();
}

void Encoder::sealChunk() {
  if (chunk_.empty()) return;
  // Has no effect once a header is out; it serves a recording whose first entries come without a
  // clock reading, since the header has to be the first chunk.
  writeHeader(0);
  putChunk(out_, chunk_);
  chunk_.clear();
}

void Encoder::clockReading(int64_t micros) {
  if (ended_) return;
  // When this reading is what starts the header, lastMicros_ equals it and the first difference is
  // 0.
  writeHeader(micros);
  emptyPolls_ = 0;
  quietChecks_ = 0;
  const int64_t delta = micros - lastMicros_;
  lastMicros_ = micros;
  if (runCount_ > 0) {
    // The number of readings so far tells which difference the cycle expects next. With a cycle of
    // two and four readings behind it, 4 % 2 picks the first again. A match costs only a higher
    // count.
    if (delta == cycle_[runCount_ % cycle_.size()]) {
      ++runCount_;
      return;
    }
    flushRun();
  }
  pending_.push_back(delta);
  // Two whole turns of the same cycle at the end of what is pending start a run.
  const size_t size = pending_.size();
  // Shorter cycles are tried first, so a steady difference becomes a cycle of one and not of two
  // equal ones.
  for (size_t cycle = 1; cycle <= kMaxCycle && 2 * cycle <= size; ++cycle) {
    if (!std::equal(pending_.end() - static_cast<std::ptrdiff_t>(cycle), pending_.end(),
                    pending_.end() - static_cast<std::ptrdiff_t>(2 * cycle)))
      continue;
    // What stands before the two turns is written singly, which leaves just those turns in
    // pending_. With 7, 5, 5 pending, the 7 goes out alone and a run of 2 readings with the cycle
    // 5 begins.
    writeSingles(size - 2 * cycle);
    cycle_.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(cycle));
    runCount_ = 2 * cycle;
    pending_.clear();
    return;
  }
  // A match looks at no more than the last 2 * kMaxCycle differences, counting the next one, so
  // the oldest can no longer take part. Writing it out keeps the list from growing and its search
  // short.
  if (size >= 2 * kMaxCycle) writeSingles(1);
}

void Encoder::poll(std::span<const KeyEvent> keys) {
  if (ended_) return;
  if (keys.empty()) {
    ++emptyPolls_;
    return;
  }
  // The recording platform never delivers more keys in one poll than an entry holds.
  keys = keys.first(std::min(keys.size(), kMaxKeysPerPoll));
  // Has to come before the tag is added, because it may put earlier entries into the same chunk.
  beginEntry(Entry::Kind::Keys);
  chunk_.push_back(kTagKeys);
  putVarint(chunk_, keys.size());
  for (const KeyEvent& key : keys) {
    chunk_.push_back(key.character);
    chunk_.push_back(key.scanCode);
    chunk_.push_back(key.shift);
  }
  closeEntry();
}

void Encoder::quitCheck(std::optional<int> status) {
  if (ended_) return;
  if (!status) {
    ++quietChecks_;
    return;
  }
  beginEntry(Entry::Kind::Quit);
  chunk_.push_back(kTagQuit);
  // The reader refuses a status outside 0 to 255, so it is brought into that range here. Zigzag
  // doubles it on the way: status 1 is stored as 2.
  putVarint(chunk_, zigzag(std::clamp(*status, 0, 255)));
  closeEntry();
}

void Encoder::end(int status, const std::string& state) {
  if (ended_) return;
  // This kind matches neither counter, so plain polls and checks just before the end are dropped,
  // while clock readings held back are still written.
  beginEntry(Entry::Kind::End);
  chunk_.push_back(kTagEnd);
  putVarint(chunk_, zigzag(std::clamp(status, 0, 255)));
  putText(chunk_, state);
  writeHeader(0);
  sealChunk();
  // Later calls to clockReading, poll, quitCheck and end do nothing, which keeps the end entry the
  // last one, as the reader demands.
  ended_ = true;
}

std::vector<uint8_t> Encoder::takeBytes() {
  std::vector<uint8_t> bytes;
  // The swap empties out_, so no byte is handed out twice. Entries still in chunk_ and readings
  // held back are not included; they follow once their chunk is sealed, at the latest by end().
  bytes.swap(out_);
  return bytes;
}

}  // namespace platform::record

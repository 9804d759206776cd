/*
 * Writes a line for each screen passed to shown() and reduces a screen to one number that can be
 * compared. fromEnvironment opens the file and hands it to a FrameTrace, which owns it and closes
 * it when destroyed. shown() hashes the frame afresh each time and keeps the last text in
 * lastText_ to decide whether the rows are written.
 */
#include "platform/shared/picture/frame_trace.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "platform/shared/text/cp437.h"

namespace picture {

namespace {

// FNV-1a, 64 bits: fast, and plenty to tell two screens apart.
struct Digest {
  uint64_t value = 14695981039346656037ull;
  void add(uint8_t byte) { value = (value ^ byte) * 1099511628211ull; }
  void add(int number) {
    // Four bytes, lowest first, so the digest does not depend on the machine's byte order.
    for (int shift = 0; shift < 32; shift += 8) add(static_cast<uint8_t>(static_cast<uint32_t>(number) >> shift));
  }
};

}  // namespace

// The order of the fields is part of the result: digests compare only between runs that feed them
// alike. The blink and cursor phases are not included, so a phase turn alone leaves the digest the
// same.
uint64_t frameDigest(const platform::Frame& frame) {
  Digest digest;
  digest.add(static_cast<uint8_t>(frame.mode));
  digest.add(frame.width);
  digest.add(frame.border);
  digest.add(frame.graphicsBackground);
  digest.add(frame.graphicsPalette);
  digest.add(static_cast<uint8_t>(frame.graphicsBright));
  digest.add(static_cast<uint8_t>(frame.cursorVisible));
  digest.add(static_cast<uint8_t>(frame.cursorInsert));
  digest.add(frame.cursorRow);
  digest.add(frame.cursorColumn);
  for (int row = 1; row <= platform::kRows; ++row) {
    for (int column = 1; column <= frame.width; ++column) {
      digest.add(frame.cell(row, column).character);
      digest.add(frame.cell(row, column).attribute);
    }
  }
  // Pixels left over in memory do not alter a text screen's digest.
  if (frame.mode == platform::ScreenMode::Graphics)
    for (uint8_t pixel : frame.pixels) digest.add(pixel);
  return digest.value;
}

std::unique_ptr<FrameTrace> FrameTrace::fromEnvironment() {
  const char* path = std::getenv("ZR_FRAME_TRACE");
  if (!path || !*path) return nullptr;
  std::FILE* file = std::fopen(path, "w");
  if (!file) {
    std::fprintf(stderr, "zelto-race: the frame trace %s: %s\n", path, std::strerror(errno));
    return nullptr;
  }
  // Line by line, so that a test reading the trace as the run goes on sees each screen at once.
  std::setvbuf(file, nullptr, _IOLBF, 1 << 16);
  return std::make_unique<FrameTrace>(file);
}

FrameTrace::FrameTrace(std::FILE* file) : file_(file) {}

FrameTrace::~FrameTrace() { std::fclose(file_); }

void FrameTrace::shown(const platform::Frame& frame, int64_t micros) {
  std::string text;
  for (int row = 1; row <= platform::kRows; ++row) {
    text += '\t';
    for (int column = 1; column <= frame.width; ++column)
      cp437::appendUtf8(text, cp437::dumpGlyph(frame.cell(row, column).character));
  }
  std::fprintf(file_, "%" PRId64 "\t%016" PRIx64, micros, frameDigest(frame));
  // The first line has its rows even for a blank screen, since the text holds at least the tabs
  // and lastText_ starts empty.
  if (text != lastText_) std::fputs(text.c_str(), file_);
  std::fputc('\n', file_);
  lastText_ = std::move(text);
}

}  // namespace picture

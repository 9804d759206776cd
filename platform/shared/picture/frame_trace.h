#pragma once
// A trace of the screens a backend shows, with the time of each, written only when asked for
// (ZR_FRAME_TRACE names the file). The real-time tests compare the window's trace with the
// headless run's of the same keys. One line per screen shown:
//   MICROS<tab>DIGEST[<tab>ROW 1<tab>...<tab>ROW 25]
// MICROS on the program's clock (clockMicros); DIGEST, 16 hex digits, of everything in the display
// memory that shows (mode, colours, cells, cursor, and the pixels of the graphics screen); the rows,
// as the `screen` dump shows them, only when the text differs from the line before.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/frame.h"

namespace picture {

class FrameTrace {
 public:
  // The trace ZR_FRAME_TRACE asks for, or none when it is unset or empty. A file that cannot be
  // written is said once on standard error, and the run goes on without it.
  static std::unique_ptr<FrameTrace> fromEnvironment();
  explicit FrameTrace(std::FILE* file);
  ~FrameTrace();
  FrameTrace(const FrameTrace&) = delete;
  FrameTrace& operator=(const FrameTrace&) = delete;

  // `frame` was shown at `micros`.
  void shown(const platform::Frame& frame, int64_t micros);

 private:
  std::FILE* file_;
  std::string lastText_;
};

// What the trace's DIGEST is made of, for a screen.
uint64_t frameDigest(const platform::Frame& frame);

}  // namespace picture

/*
 * Answers whether a text stands on one row of the frame, going from the top row down and stopping
 * at the first hit. For a row it either reuses the stored result or, when the visible cells differ
 * from the stored copy, turns them into characters and searches again. A row's copy, result and
 * known flag are updated together, and a new width or text voids them for the whole screen.
 */
#include "platform/headless/screen_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace platform::headless {

namespace {

// The same cells, compared eight bytes at a time (a byte loop is what memcmp does in the
// WebAssembly build).
bool sameCells(const TextCell* a, const TextCell* b, size_t count) {
  const size_t bytes = count * sizeof(TextCell);
  const auto* pa = reinterpret_cast<const unsigned char*>(a);
  const auto* pb = reinterpret_cast<const unsigned char*>(b);
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= bytes; i += sizeof(uint64_t)) {
    uint64_t wa, wb;
    std::memcpy(&wa, pa + i, sizeof wa);
    std::memcpy(&wb, pb + i, sizeof wb);
    if (wa != wb) return false;
  }
  for (; i < bytes; ++i)
    if (pa[i] != pb[i]) return false;
  return true;
}

}  // namespace

bool ScreenSearch::contains(const Frame& frame, const std::string& needle) {
  const size_t width = static_cast<size_t>(std::clamp(frame.width, 0, kMaxColumns));
  if (width != width_ || needle != needle_) {
    width_ = width;
    needle_ = needle;
    known_.fill(false);
  }
  const TextCell* cell = frame.cells.data();
  TextCell* kept = cells_.data();
  for (size_t r = 0; r < static_cast<size_t>(kRows); ++r, cell += kMaxColumns, kept += kMaxColumns) {
    if (!known_[r] || !sameCells(cell, kept, width)) {
      char row[kMaxColumns];
      for (size_t c = 0; c < width; ++c) row[c] = static_cast<char>(cell[c].character == 0 ? 32 : cell[c].character);
      found_[r] = std::string_view(row, width).find(needle) != std::string_view::npos;
      std::copy(cell, cell + width, kept);
      known_[r] = true;
    }
    // Rows below a hit are not looked at and keep older cells and results, which still holds
    // because a stored result is used only after its cells have compared equal.
    if (found_[r]) return true;
  }
  return false;
}

}  // namespace platform::headless

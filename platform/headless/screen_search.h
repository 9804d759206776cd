#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/frame.h"

namespace platform::headless {

// Looks for a text on the screen row by row, in code-page-437 codes with 0 as a blank like the
// screen dump shows it; a text is found only within one row. A script's `until` searches after
// every present while the program draws frame after frame around an unchanged text, so each row's
// cells and result are kept: a row is converted and searched again only when its cells changed
// since it was last searched for the same text at the same width.
class ScreenSearch {
 public:
  bool contains(const Frame& frame, const std::string& needle);

 private:
  std::string needle_;
  size_t width_ = 0;
  std::array<TextCell, kRows * kMaxColumns> cells_{};  // each row as it was last searched
  std::array<bool, kRows> known_{};                   // the row's result below is for cells_
  std::array<bool, kRows> found_{};
};

}  // namespace platform::headless

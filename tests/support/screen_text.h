#pragma once
// Readers for what a screen shows, shared by the rigs and the script tests.
#include <string>

#include "platform/frame.h"

namespace testing_support {

// The characters of a row as cp437 bytes, the frame's width from column 1.
inline std::string rowText(const platform::Frame& frame, int row) { return platform::rowCodes(frame, row); }

// The text without its trailing blanks.
inline std::string trimmed(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

}  // namespace testing_support

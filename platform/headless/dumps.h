#pragma once
// The text forms of the headless dumps.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/frame.h"
#include "platform/platform.h"

namespace platform::headless {

// Virtual time as the dumps show it: seconds with 4 decimals.
std::string secondsText(int64_t micros);

// A row of the screen, `frame.width` cells, as UTF-8 glyphs (codes 0 and 32 blank).
std::string rowText(const Frame& frame, int row);

void dumpScreen(const Frame& frame, int64_t elapsedMicros, std::ostream& out);
void dumpAttributes(const Frame& frame, std::ostream& out);
void dumpPixels(const Frame& frame, std::ostream& out);
// `elapsedMicros`: the event's time since the run began.
void dumpSoundEvent(const SoundEvent& event, int64_t elapsedMicros, std::ostream& out);
// name=value lines whose values are code-page-437 text (player names), line by line as UTF-8.
void dumpStateLines(std::string_view lines, std::ostream& out);

}  // namespace platform::headless

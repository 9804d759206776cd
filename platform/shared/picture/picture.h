#pragma once
// One picture code for every backend: turns the display memory into the 640 x 400 image that the
// window shows (text at 8 x 16 glyphs, 40 columns doubled in width, graphics doubled both ways).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/frame.h"

namespace picture {

inline constexpr int kImageWidth = 640;
inline constexpr int kImageHeight = 400;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The 16 colours of the text palette.
Rgb paletteColour(int colour);

// The palette numbers of the graphics screen's colours 0-3 in `frame`'s palette and brightness.
std::array<int, 4> graphicsColourNumbers(const platform::Frame& frame);

struct Image {
  int width = kImageWidth;
  int height = kImageHeight;
  std::vector<Rgb> pixels = std::vector<Rgb>(static_cast<size_t>(kImageWidth) * kImageHeight);
  Rgb& at(int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  const Rgb& at(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// Composes `frame` into `image` (640 x 400). `blinkVisible` is the phase of blinking cells
// (false: they show only their background); `cursorVisible` the phase of the text cursor.
void compose(const platform::Frame& frame, bool blinkVisible, bool cursorVisible, Image& image);

// The same for the text rows `firstRow` to `lastRow` (1-25) of a text screen only; the image's other
// rows are left as they are. For a display that only needs the rows whose blink or cursor phase turned.
void composeTextRows(const platform::Frame& frame, bool blinkVisible, bool cursorVisible, int firstRow, int lastRow,
                     Image& image);

// Whether a text screen shows blinking cells, whose phase turns.
bool hasBlinkingCells(const platform::Frame& frame);

// Text rows `first` to `last` (1-25); none when last < first.
struct TextRows {
  int first = 1;
  int last = 0;
};
// The text rows that a turn of the phases can change, the display memory being as last shown:
// those with blinking cells when the blink phase turned, the cursor's row when the cursor shows
// and its phase turned. nullopt on the graphics screen, which is composed whole.
std::optional<TextRows> phaseTurnRows(const platform::Frame& frame, bool blinkTurned, bool cursorTurned);

}  // namespace picture

#pragma once
// The display memory that the console layer keeps and the backends show.
// Plain data only: backends read it, the console layer writes it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

inline constexpr int kRows = 25;
inline constexpr int kMaxColumns = 80;
inline constexpr int kPixelWidth = 320;
inline constexpr int kPixelHeight = 200;
inline constexpr int kScrollRows = 24;  // rows 1-24 scroll and are cleared; row 25 is spared
inline constexpr uint8_t kBlank = 32;   // the character of an empty cell

// Attribute byte of a text cell: bits 0-3 foreground colour, bits 4-6 background colour, bit 7 blink.
struct TextCell {
  uint8_t character = kBlank;
  uint8_t attribute = 0x07;
};

inline constexpr uint8_t makeAttribute(int foreground, int background, bool blink) {
  return static_cast<uint8_t>((foreground & 15) | ((background & 7) << 4) | (blink ? 0x80 : 0));
}

enum class ScreenMode : uint8_t { Text, Graphics };

struct Frame {
  ScreenMode mode = ScreenMode::Text;
  int width = 80;  // text columns: 80 or 40; the graphics screen's text grid is 40
  // Row-major with a stride of kMaxColumns whatever the width: cell (row r, column c), both from 1,
  // is cells[(r - 1) * kMaxColumns + (c - 1)]. On the graphics screen a cell holds the character
  // last written into it (its pixels are in `pixels`).
  std::array<TextCell, kRows * kMaxColumns> cells{};
  // Graphics screen: colour numbers 0-3, row-major, 320 x 200.
  std::array<uint8_t, kPixelWidth * kPixelHeight> pixels{};
  uint8_t graphicsBackground = 0;  // 16-colour palette number shown for colour 0
  uint8_t graphicsPalette = 0;     // 0 or 1
  bool graphicsBright = false;
  uint8_t border = 0;  // 16-colour palette number; on the graphics screen its background
  bool cursorVisible = false;
  bool cursorInsert = false;  // insert mode shows a taller cursor
  int cursorRow = 1;
  int cursorColumn = 1;  // may be width + 1 (pending wrap); shown at the last column then

  TextCell& cell(int row, int column) { return cells[static_cast<size_t>((row - 1) * kMaxColumns + (column - 1))]; }
  const TextCell& cell(int row, int column) const {
    return cells[static_cast<size_t>((row - 1) * kMaxColumns + (column - 1))];
  }
  uint8_t& pixel(int x, int y) { return pixels[static_cast<size_t>(y * kPixelWidth + x)]; }
  uint8_t pixel(int x, int y) const { return pixels[static_cast<size_t>(y * kPixelWidth + x)]; }
};

// The characters of a row as code-page-437 bytes, the frame's width from column 1.
inline std::string rowCodes(const Frame& frame, int row) {
  std::string codes(static_cast<size_t>(frame.width), ' ');
  for (int column = 1; column <= frame.width; ++column) {
    codes[static_cast<size_t>(column - 1)] = static_cast<char>(frame.cell(row, column).character);
  }
  return codes;
}

}  // namespace platform

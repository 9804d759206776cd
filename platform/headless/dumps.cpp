/*
 * Renders a frame, sound events and state lines as plain text on a stream the caller supplies.
 * Times go through one formatter, and screen rows and state values are turned from code page 437
 * into UTF-8. Nothing is kept between calls.
 */
#include "platform/headless/dumps.h"

#include <cstdio>

#include "platform/shared/text/cp437.h"

namespace platform::headless {

std::string secondsText(int64_t micros) {
  // Rounded to the nearest 100 microseconds, half away from zero.
  int64_t tenths = micros >= 0 ? (micros + 50) / 100 : -((-micros + 50) / 100);
  // The sign is taken before the value is made positive, because a whole part of 0 cannot carry
  // it: -50 rounds to -1 and prints "-0.0001", while -49 rounds to 0 and prints no minus.
  const char* sign = tenths < 0 ? "-" : "";
  if (tenths < 0) tenths = -tenths;
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld.%04lld", sign, static_cast<long long>(tenths / 10000),
                static_cast<long long>(tenths % 10000));
  return text;
}

std::string rowText(const Frame& frame, int row) { return cp437::toUtf8(rowCodes(frame, row)); }

void dumpScreen(const Frame& frame, int64_t elapsedMicros, std::ostream& out) {
  out << "screen t=" << secondsText(elapsedMicros) << " mode=" << (frame.mode == ScreenMode::Text ? "text" : "graphics")
      << " width=" << frame.width << " cursor=" << frame.cursorRow << ',' << frame.cursorColumn << '\n';
  for (int row = 1; row <= kRows; ++row) out << rowText(frame, row) << '\n';
}

void dumpAttributes(const Frame& frame, std::ostream& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line;
  for (int row = 1; row <= kRows; ++row) {
    line.clear();
    for (int column = 1; column <= frame.width; ++column) {
      uint8_t attribute = frame.cell(row, column).attribute;
      line.push_back(kHex[attribute & 15]);
      // The foreground digit comes first, then the background with blink as its top bit: attribute
      // 0x9E gives "E9".
      line.push_back(kHex[((attribute >> 4) & 7) | ((attribute & 0x80) ? 8 : 0)]);
    }
    out << line << '\n';
  }
}

void dumpPixels(const Frame& frame, std::ostream& out) {
  std::string line(kPixelWidth, '0');
  for (int y = 0; y < kPixelHeight; ++y) {
    for (int x = 0; x < kPixelWidth; ++x) line[static_cast<size_t>(x)] = static_cast<char>('0' + (frame.pixel(x, y) & 3));
    out << line << '\n';
  }
}

void dumpSoundEvent(const SoundEvent& event, int64_t elapsedMicros, std::ostream& out) {
  std::string t = secondsText(elapsedMicros);
  switch (event.kind) {
    case SoundEvent::Kind::Tone:
      out << "tone t=" << t << " f=" << event.frequencyHz << " units=" << event.lengthUnits << '\n';
      break;
    case SoundEvent::Kind::Rest:
      out << "rest t=" << t << " units=" << event.lengthUnits << '\n';
      break;
    case SoundEvent::Kind::Bell:
      out << "beep t=" << t << '\n';
      break;
  }
}

void dumpStateLines(std::string_view lines, std::ostream& out) {
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    // Each line is converted without its newline, which is written separately. With no newline
    // left, end is npos and substr takes the whole rest, so an unterminated last line still
    // appears; a final newline adds no empty line.
    out << cp437::toUtf8(lines.substr(0, end)) << '\n';
    if (end == std::string_view::npos) break;
    lines.remove_prefix(end + 1);
  }
}

}  // namespace platform::headless

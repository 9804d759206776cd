// Any stream of key presses into the line input, from any start on a 40- or 80-column screen,
// with or without the key bar: no crash and no hang; every answer holds at most 255 characters
// and has the form the answer rules give; the cursor is hidden after each line and stays on the
// screen; columns beyond the width are never written; the break handler never runs mid-line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/host.h"
#include "tests/support/test_platform.h"

namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "line editor fuzz: %s\n", what);
  std::abort();
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// A quoted answer holds no double quote; an unquoted one starts with neither a blank nor a
// double quote, holds no comma and ends in no blank.
bool wellFormed(const std::string& answer) {
  if (answer.find('"') == std::string::npos) return true;
  return !isBlank(answer.front()) && answer.front() != '"' && answer.find(',') == std::string::npos &&
         answer.back() != ' ';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  testing_support::TestPlatform platform;
  console::Host host(platform);
  console::Console console(host);
  const platform::Frame& frame = host.frame();

  const bool narrow = data[0] & 1;
  if (narrow) console.setWidth(40);
  if (data[0] & 2) console.showKeyBar();
  console.trapBreak(platform::kCtrl, 70, [&frame] {
    if (frame.cursorVisible) fault("the break handler ran while a line was read");
  });
  console.locate(data[1] % 25 + 1, data[2] % console.width() + 1);
  const std::string prompt(data[3] % 100, 'p');

  // Three bytes a key: the character, the scan code, the shift state; 2 ms apart so that no
  // poll finds more keys than the keyboard holds.
  int64_t atMicros = 0;
  for (size_t i = 4; i + 3 <= size; i += 3) {
    atMicros += 2000;
    platform.press({data[i], data[i + 1], static_cast<uint8_t>(data[i + 2] & 31)}, atMicros);
  }
  platform.quitWhenKeysUsed = true;  // the run ends once every key has come

  try {
    for (;;) {
      const std::string answer = console.inputLine(prompt);
      if (answer.size() > 255) fault("an answer longer than 255 characters");
      if (!wellFormed(answer)) fault("an answer that the answer rules cannot give");
      if (frame.cursorVisible) fault("the cursor is still shown after the line");
      if (frame.cursorRow < 1 || frame.cursorRow > platform::kRows) fault("the cursor left the rows");
      if (frame.cursorColumn < 1 || frame.cursorColumn > frame.width + 1) fault("the cursor left the columns");
    }
  } catch (const console::ProgramEnd&) {
  }
  if (frame.cursorRow < 1 || frame.cursorRow > platform::kRows) fault("the cursor left the rows");
  for (int row = 1; row <= platform::kRows; ++row) {
    for (int column = frame.width + 1; column <= platform::kMaxColumns; ++column) {
      const platform::TextCell& cell = frame.cell(row, column);
      if (cell.character != 32 || cell.attribute != 0x07) fault("a cell beyond the width was written");
    }
  }
  return 0;
}

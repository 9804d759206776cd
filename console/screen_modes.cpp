// Screen modes: the text screen, its width, and the help bar of the editing keys on row 25.
#include <string>

#include "console/console.h"

namespace console {

namespace {
// Key names stand out in dark on grey; their meanings follow in the current colours.
struct KeyBarItem {
  const char* key;
  const char* meaning;
};
constexpr KeyBarItem kKeyBar[] = {
    {"Invio", "conferma"}, {"Esc", "annulla"}, {"Ins", "inserisci"}, {"Canc", "elimina"}, {"^T", "nasconde"},
};
constexpr uint8_t kKeyNameAttribute = platform::makeAttribute(0, 7, false);
}  // namespace

int Console::width() const { return host_.frame().width; }

// The colours come first because attribute() reads them, and the fill precedes the bar, which it
// would otherwise wipe from row 25.
void Console::resetScreen() {
  platform::Frame& frame = host_.frame();
  foreground_ = 7;
  background_ = 0;
  frame.cells.fill({32, attribute()});
  frame.cursorRow = 1;
  frame.cursorColumn = 1;
  if (keyBarShown_) drawKeyBar();
  host_.markDirty();
  host_.clearPixels();
}

// Asking for the text mode, switch and page already in force keeps the screen contents; a change
// in any of them clears it and resets the colours.
void Console::textMode(int colourSwitch, int page) {
  platform::Frame& frame = host_.frame();
  if (frame.mode == platform::ScreenMode::Text && colourSwitch == colourSwitch_ && page == page_) return;
  frame.mode = platform::ScreenMode::Text;
  colourSwitch_ = colourSwitch;
  page_ = page;
  resetScreen();
}

void Console::setWidth(int columns) {
  platform::Frame& frame = host_.frame();
  if (columns != 40 && columns != 80) return;
  // The current width changes nothing, so asking for 40 columns on a 40-column graphics screen
  // stays in graphics.
  if (columns == frame.width) return;
  // The graphics screen has only a 40-column grid: another width means the text screen.
  frame.mode = platform::ScreenMode::Text;
  // Set before the reset, since the key bar is cut and padded to this width.
  frame.width = columns;
  resetScreen();
}

// Writes the cells directly, leaving the cursor where it is and scrolling nothing. The items take
// 66 columns: at width 80 the last 14 are blanked, at width 40 the bar ends exactly after
// "inserisci".
void Console::drawKeyBar() {
  platform::Frame& frame = host_.frame();
  const uint8_t meaningAttribute = attribute();
  int column = 1;
  auto put = [&](char c, uint8_t attr) {
    // Characters past the edge are dropped without advancing column.
    if (column > frame.width) return;
    frame.cell(platform::kRows, column) = {static_cast<uint8_t>(c), attr};
    if (frame.mode == platform::ScreenMode::Graphics) drawGlyphCell(platform::kRows, column, static_cast<uint8_t>(c));
    ++column;
  };
  for (const KeyBarItem& item : kKeyBar) {
    for (const char* p = item.key; *p; ++p) put(*p, kKeyNameAttribute);
    put(' ', meaningAttribute);
    for (const char* p = item.meaning; *p; ++p) put(*p, meaningAttribute);
    put(' ', meaningAttribute);
  }
  while (column <= frame.width) put(' ', meaningAttribute);
  host_.markDirty();
}

// Drawing again while the bar is already shown gives the meanings the current colours.
void Console::showKeyBar() {
  keyBarShown_ = true;
  drawKeyBar();
}

void Console::hideKeyBar() {
  // Without a bar, row 25 may hold text placed there through locate, which must not be blanked.
  if (!keyBarShown_) return;
  keyBarShown_ = false;
  platform::Frame& frame = host_.frame();
  // Clears the full stored row, beyond the visible width too; the glyphs below need just the
  // visible columns.
  for (int column = 1; column <= platform::kMaxColumns; ++column) frame.cell(platform::kRows, column) = {32, attribute()};
  if (frame.mode == platform::ScreenMode::Graphics) {
    for (int column = 1; column <= frame.width; ++column) drawGlyphCell(platform::kRows, column, 32);
  }
  host_.markDirty();
}

}  // namespace console

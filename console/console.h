#pragma once
// The text console: the screen with its cursor, colours, wrapping and scrolling; numbers as text;
// the keyboard poll; the bell; the break trap; the clock; the random numbers; the screen modes;
// and the line input. Texts are strings of code-page-437 bytes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/host.h"

namespace console {

class Console {
 public:
  explicit Console(Host& host);

  Host& host() { return host_; }

  // Screen modes.
  void textMode(int colourSwitch, int page);
  void setWidth(int columns);
  void hideKeyBar();
  int width() const;
  // The help bar of the editing keys on row 25 (Ctrl+T in a line input shows and hides it).
  void showKeyBar();
  bool keyBarShown() const { return keyBarShown_; }

  // Colours and cursor. A value left out keeps its current one.
  void setColor(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                std::optional<int> border = std::nullopt);
  void locate(std::optional<int> row, std::optional<int> column = std::nullopt);
  void clear();
  int cursorRow() const;
  int cursorColumn() const;  // width + 1 while a wrap is pending

  // Writing.
  void write(const std::string& text);
  void writeLine(const std::string& text);
  void spaces(int count);
  void tab(int column);

  // Numbers as text: sign or blank, up to 7 significant digits; formatNumber adds one blank.
  static std::string numberText(float value);
  static std::string formatNumber(float value);

  // Keyboard. A key is one character, or code 0 and the scan code.
  // A poll: the key that waits, or "" at once.
  std::string inkey();
  // Waits until a key comes, and takes it.
  std::string waitKey();
  // One pass of a wait for a key, for loops that do a little on every pass (the title's random
  // numbers, the menu's status line): the key that waits, or "" once the time until something
  // happens (a key, the display's or the sound's next moment, at most a second) has passed.
  std::string waitKeyPass();
  // Waits until a key comes (true; the key is taken) or the clock reaches `endMicros`.
  bool waitKeyUntil(int64_t endMicros);
  void beep();
  void trapBreak(uint8_t shift, uint8_t scanCode, std::function<void()> handler);

  // Clock.
  float timer();
  std::string timeOfDay();
  // Waits `seconds` measured on timer(), also across midnight; polls the keyboard meanwhile
  // (keys wait in the buffer) and answers the break key.
  void waitSeconds(double seconds);

  // Random numbers.
  void randomize(double seed);
  float rnd();
  uint32_t randomState() const { return randomState_; }

  // Line input: the prompt and "? ", the line editor, and the answer taken out of the line.
  std::string inputLine(const std::string& prompt);

 private:
  friend class Graphics;
  friend class LineEditor;

  // Writes a text; with the fit rule a text that does not fit on the rest of the row starts a new one.
  void writeText(const std::string& text, bool fitRule);
  // One character as written: the action codes act, every other code is shown.
  void putCharacter(uint8_t code);
  // Shows one character at the cursor whatever its code (first the pending wrap), then moves on.
  void showCharacter(uint8_t code);
  void newline();
  void cursorMoved();
  void scrollUp();
  uint8_t attribute() const;
  void drawGlyphCell(int row, int column, uint8_t code);  // graphics screen text
  // Rows 1-24 blank in the current attribute (and, on the graphics screen, every pixel 0).
  void clearTextRows();
  // All 25 rows blank in colours 7 on 0, colours back to 7 on 0, cursor home: a change of screen.
  void resetScreen();
  void drawKeyBar();
  // Seconds since midnight in hundredths, advancing in ticks of the PC timer (about 18.2 a second).
  int64_t clockHundredths();
  // One pass of every keyboard loop: the key that waits, or "" after `ifNone` went to the platform.
  std::string takeKey(const platform::Wait& ifNone);

  Host& host_;
  int foreground_ = 7;
  int background_ = 0;
  int colourSwitch_ = 1;
  int page_ = 0;
  bool keyBarShown_ = false;
  uint32_t randomState_ = 0x050000;
};

}  // namespace console

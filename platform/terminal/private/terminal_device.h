#pragma once
// The terminal itself: its modes taken and given back, its size, reads and writes, and the
// signals that concern it (the end of the program, a resize, Ctrl+Z and fg). While the screen is
// taken, what the program and its libraries write to a standard error on a terminal is held, and
// written out once the terminal is given back, where it can be read.
#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::terminal {

class TerminalDevice {
 public:
  // Takes standard input and output; false, with `why`, when they cannot be set up.
  bool open(std::string& why);
  ~TerminalDevice();

  // Writes everything (a terminal that went away is noted as the end of the program).
  void write(std::string_view bytes);
  // What has arrived, without waiting.
  std::string readAvailable();
  // Waits up to `micros` (negative: without end) for input or a signal; true when input is there.
  bool wait(int64_t micros);
  // Ends a wait from another thread.
  void wake();

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // The text area in pixels as the terminal reports it with its size; 0 where it does not.
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }

  // Signals noted since the last look (each is cleared as it is taken).
  bool takeResize();
  bool takeSuspend();
  // The signal that ends the program (SIGTERM, SIGHUP, SIGINT, SIGQUIT), or 0.
  int endSignal() const;
  bool gone() const { return gone_; }

  // Ctrl+Z: gives the terminal back, stops the program until fg, then takes the terminal again.
  void suspend();

 private:
  void holdStderr();
  void takeModes();
  void giveBack();
  void readSize();

  struct termios saved_ {};
  bool taken_ = false;
  bool gone_ = false;
  int columns_ = 80;
  int rows_ = 25;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
};

}  // namespace platform::terminal

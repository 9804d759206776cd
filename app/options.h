#pragma once
// The program's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr int64_t kDefaultClockMicros = 12LL * 3600 * 1'000'000;  // 12:00:00.00

// Exit statuses of the program. A headless run that a script command stops ends with the
// backend's own statuses (3 and 5, platform/headless/headless_platform.h).
enum ExitStatus : int {
  kExitOk = 0,
  kExitNoWindow = 1,  // nor a terminal, for --terminal
  kExitScriptError = 2,
  kExitRecordFailed = 6,           // the recording could not be written
  kExitRecordingForeign = 10,      // --replay: not a recording
  kExitRecordingTooNew = 11,       // --replay: a newer format version
  kExitRecordingTruncated = 12,    // --replay: the file ends too soon
  kExitRecordingCorrupted = 13,    // --replay: a checksum or an entry is wrong
  kExitReplayDiverged = 14,        // --replay: the game went another way than the recorded run
  kExitUsage = 64,
  kExitNoInput = 66,
  kExitInternal = 70,
};

struct Options {
  enum class Action : uint8_t { Window, Headless, Terminal, Help, Version };
  Action action = Action::Window;
  // Terminal.
  enum class TerminalGraphics : uint8_t { Auto, Sixel, Kitty, Blocks };
  TerminalGraphics terminalGraphics = TerminalGraphics::Auto;
  // Window.
  int scale = 0;  // 0: the largest that fits
  bool fullscreen = false;
  bool aspectCorrection = true;
  int volume = 50;  // 0-100
  // Headless.
  std::optional<std::string> scriptPath;  // none: standard input
  int64_t clockMicros = kDefaultClockMicros;
  // Either.
  std::optional<std::string> recordPath;  // --record FILE
  std::optional<std::string> replayPath;  // --replay FILE
};

struct OptionsResult {
  std::optional<Options> options;  // empty on an error
  std::string error;               // one line, without the program's name
};

OptionsResult parseOptions(const std::vector<std::string>& arguments);

// "HH:MM:SS.hh" (hours 0-23; the hundredths may be left out) as microseconds after midnight.
std::optional<int64_t> parseClock(std::string_view text);

// The text of --help: the usage, every option of the table with its help, every exit status.
std::string usageText();

}  // namespace app

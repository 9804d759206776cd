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
  kExitNoWindow = 1,
  kExitScriptError = 2,
  kExitUsage = 64,
  kExitNoInput = 66,
  kExitInternal = 70,
};

struct Options {
  enum class Action : uint8_t { Window, Headless, Help, Version };
  Action action = Action::Window;
  // Window.
  int scale = 0;  // 0: the largest that fits
  bool fullscreen = false;
  bool aspectCorrection = true;
  // Headless.
  std::optional<std::string> scriptPath;  // none: standard input
  int64_t clockMicros = kDefaultClockMicros;
};

struct OptionsResult {
  std::optional<Options> options;  // empty on an error
  std::string error;               // one line, without the program's name
};

OptionsResult parseOptions(const std::vector<std::string>& arguments);

// "HH:MM:SS.hh" (hours 0-23; the hundredths may be left out) as microseconds after midnight.
std::optional<int64_t> parseClock(std::string_view text);

std::string usageText();

}  // namespace app

#pragma once
// The scripted headless mode's input: commands one a line, parsed whole before the program runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::headless {

inline constexpr int64_t kKeyIntervalMicros = 10'000;     // between two keys of the script
inline constexpr int64_t kDefaultUntilMicros = 120'000'000;

struct Command {
  enum class Kind : uint8_t { Key, Wait, Until, Screen, Attrs, Pixels, Png, Sound, State, Quit };
  Kind kind = Kind::Key;
  int line = 0;          // in the script, from 1
  KeyEvent key{};        // Key (a `type` line gives one Key command per character)
  int64_t micros = 0;    // Wait: how long; Until: the limit
  std::string text;      // Until: the text to find (UTF-8); Png: the file name
  // Until: the text as the codes of the screen; none when no screen can show it.
  std::optional<std::string> untilCodes;
};

struct Script {
  std::vector<Command> commands;
};

struct ParseResult {
  std::optional<Script> script;  // empty on an error
  int errorLine = 0;
  std::string error;             // what is wrong with that line
};

ParseResult parseScript(std::string_view text);

// One key name of the `key` command (a printable character or a named key, with modifiers
// prefixed by '+'). On an error returns nothing and says why.
std::optional<KeyEvent> parseKeyName(std::string_view name, std::string& why);

// A number of seconds (digits with an optional fraction) as microseconds, rounded.
std::optional<int64_t> parseSeconds(std::string_view text);

}  // namespace platform::headless

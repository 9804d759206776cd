/*
 * Turns the command line into an Options value and writes the text of --help, both from one table
 * of options. Each table entry holds a name, the runs it belongs to, its help and a function that
 * checks the value and stores it. parseOptions looks up and applies the arguments from left to
 * right, and only after the last one does it check which options go together, so their order on
 * the line does not matter for that. A failure comes back as a message with no options. usageText
 * walks the same table and the table of exit statuses, so a new entry shows up in --help by
 * itself.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/headless/headless_platform.h"
#include "platform/shared/system/system.h"

namespace app {

namespace {

// A field of 1 or 2 digits.
std::optional<int> twoDigits(std::string_view text) {
  // With at most two characters the value stays within 0-99 and cannot overflow. Signs and spaces
  // are refused like any other character that is not a digit.
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

// Cuts the text at its first two colons and at a dot in the last part, then has twoDigits check
// each piece. "9:05:07.5" gives 9, 5, 7 and 50 hundredths: 32,707 seconds and a half, or
// 32,707,500,000 microseconds. Anything malformed or out of range gives nullopt.
std::optional<int64_t> parseClock(std::string_view text) {
  size_t firstColon = text.find(':');
  if (firstColon == std::string_view::npos) return std::nullopt;
  size_t secondColon = text.find(':', firstColon + 1);
  if (secondColon == std::string_view::npos) return std::nullopt;
  // A third colon stays in this part, where twoDigits refuses it.
  std::string_view secondsPart = text.substr(secondColon + 1);
  std::string_view hundredthsPart;
  bool hasFraction = false;
  if (size_t dot = secondsPart.find('.'); dot != std::string_view::npos) {
    hundredthsPart = secondsPart.substr(dot + 1);
    secondsPart = secondsPart.substr(0, dot);
    // Tells "12:00:00", which is accepted with 0 hundredths, from "12:00:00.", whose empty
    // fraction is refused.
    hasFraction = true;
  }
  auto hours = twoDigits(text.substr(0, firstColon));
  auto minutes = twoDigits(text.substr(firstColon + 1, secondColon - firstColon - 1));
  auto seconds = twoDigits(secondsPart);
  std::optional<int> hundredths = 0;
  if (hasFraction) {
    hundredths = twoDigits(hundredthsPart);
    if (hundredths && hundredthsPart.size() == 1) *hundredths *= 10;  // ".5" is half a second
  }
  // The hundredths need no upper limit here, since two digits cannot pass 99. The latest time
  // accepted is 23:59:59.99.
  if (!hours || !minutes || !seconds || !hundredths || *hours > 23 || *minutes > 59 || *seconds > 59) return std::nullopt;
  // The cast makes the whole sum 64 bits wide: a day is 86,400,000,000 microseconds, far beyond 32
  // bits.
  return ((static_cast<int64_t>(*hours) * 60 + *minutes) * 60 + *seconds) * 1'000'000 + *hundredths * 10'000LL;
}

namespace {

// Which runs an option belongs to: a set of them.
enum Scope : uint8_t { kWindow = 1, kHeadless = 2, kTerminal = 4, kAny = kWindow | kHeadless | kTerminal };

// One row of the option table. `apply` is a plain function pointer, so the lambdas in the table
// can capture nothing and reach the result only through `options`.
struct OptionSpec {
  std::string_view name;
  uint8_t scope;
  std::string_view valueName;  // empty: the option takes no value
  // The option's lines in --help; a line break starts a continuation line.
  std::string_view help;
  // Puts the option into `options`; an error message when its value is bad.
  std::optional<std::string> (*apply)(Options& options, const std::string& value);
};

// Accepts a number only if it fills the whole value: "8x" fails because the parse ends early, " 8"
// and "+8" because from_chars takes neither spaces nor a plus sign, and a number too big for an
// int because it reports an error. `out` keeps its old value on a failure.
std::optional<std::string> wholeNumber(const std::string& value, int low, int high, int& out) {
  int number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || number < low || number > high) {
    return "\"" + value + "\" is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  }
  out = number;
  return std::nullopt;
}

// The options in the order --help lists them.
constexpr OptionSpec kOptions[] = {
    {"--scale", kWindow, "N", "window scale 1-16 (default, and at most: the largest that fits the desktop)",
     [](Options& o, const std::string& value) -> std::optional<std::string> {
       // The range starts at 1, so the default 0, meaning the largest that fits, cannot be asked
       // for by number.
       if (auto error = wholeNumber(value, 1, 16, o.scale)) return "--scale: " + *error;
       return std::nullopt;
     }},
    {"--fullscreen", kWindow, "", "full screen",
     [](Options& o, const std::string&) -> std::optional<std::string> {
       o.fullscreen = true;
       return std::nullopt;
     }},
    {"--no-aspect", kWindow, "", "square pixels instead of the 4:3 picture",
     [](Options& o, const std::string&) -> std::optional<std::string> {
       o.aspectCorrection = false;
       return std::nullopt;
     }},
    {"--volume", kWindow | kTerminal, "N",
     "the speaker's loudness 0-100 (default 50; 0 is silent, the game's\npace unchanged)",
     [](Options& o, const std::string& value) -> std::optional<std::string> {
       if (auto error = wholeNumber(value, 0, 100, o.volume)) return "--volume: " + *error;
       return std::nullopt;
     }},
    {"--terminal", kTerminal, "", "play in this terminal (at least 80 x 25; over ssh, in tmux, on the console)",
     [](Options& o, const std::string&) -> std::optional<std::string> {
       // A later --headless would overwrite this, so parseOptions finds the clash in its list of
       // given options and not in `action`.
       o.action = Options::Action::Terminal;
       return std::nullopt;
     }},
    {"--terminal-graphics", kTerminal, "KIND",
     "the race in the terminal: auto (default: what the terminal answers it\n"
     "has), sixel, kitty, or blocks (Unicode block characters)",
     [](Options& o, const std::string& value) -> std::optional<std::string> {
       constexpr std::pair<std::string_view, Options::TerminalGraphics> kChoices[] = {
           {"auto", Options::TerminalGraphics::Auto},
           {"sixel", Options::TerminalGraphics::Sixel},
           {"kitty", Options::TerminalGraphics::Kitty},
           {"blocks", Options::TerminalGraphics::Blocks},
       };
       // The match is exact, so "Sixel" is refused.
       for (const auto& [name, choice] : kChoices) {
         if (value == name) {
           o.terminalGraphics = choice;
           return std::nullopt;
         }
       }
       return "--terminal-graphics: \"" + value + "\" is not one of auto, sixel, kitty, blocks";
     }},
    {"--headless", kHeadless, "", "no window: virtual clock, keys from a script, dumps on standard output",
     [](Options& o, const std::string&) -> std::optional<std::string> {
       o.action = Options::Action::Headless;
       return std::nullopt;
     }},
    {"--script", kHeadless, "FILE", "the script (default: standard input)",
     [](Options& o, const std::string& value) -> std::optional<std::string> {
       // An empty name can come from "--script=" or from an empty argument in quotes.
       if (value.empty()) return std::string("--script needs a file name");
       o.scriptPath = value;
       return std::nullopt;
     }},
    {"--clock", kHeadless, "TIME", "time of day at start, HH:MM:SS.hh (default 12:00:00.00)",
     [](Options& o, const std::string& value) -> std::optional<std::string> {
       auto clock = parseClock(value);
       if (!clock) return "--clock: \"" + value + "\" is not a time of day HH:MM:SS.hh";
       o.clockMicros = *clock;
       return std::nullopt;
     }},
    {"--record", kAny, "FILE", "write every key, clock reading and quit request of the run to FILE",
     [](Options& o, const std::string& value) -> std::optional<std::string> {
       if (value.empty()) return std::string("--record needs a file name");
       o.recordPath = value;
       return std::nullopt;
     }},
    {"--replay", kAny, "FILE",
     "play a recording back: in the window in real time (Esc ends it),\n"
     "headless on the virtual clock with the script's dumps by time",
     [](Options& o, const std::string& value) -> std::optional<std::string> {
       if (value.empty()) return std::string("--replay needs a file name");
       o.replayPath = value;
       return std::nullopt;
     }},
    {"--help", kAny, "", "this text",
     [](Options& o, const std::string&) -> std::optional<std::string> {
       // parseOptions looks for this action after each option and stops reading there.
       o.action = Options::Action::Help;
       return std::nullopt;
     }},
    {"--version", kAny, "", "the program's name and version",
     [](Options& o, const std::string&) -> std::optional<std::string> {
       o.action = Options::Action::Version;
       return std::nullopt;
     }},
};

// Every exit status of the program, in the order --help lists them. A headless run that a script
// command stops ends with the backend's own statuses.
constexpr std::pair<int, std::string_view> kExitStatuses[] = {
    {kExitOk, "done: the game or the script ended, or --help, --version"},
    {kExitNoWindow, "no window could be opened; with --terminal: no terminal"},
    {kExitScriptError, "a malformed script line"},
    {platform::headless::kStatusUntilTimedOut, "an until timed out"},
    {platform::headless::kStatusPngFailed, "a png could not be written"},
    {kExitRecordFailed, "the recording could not be written"},
    {kExitRecordingForeign, "not a recording"},
    {kExitRecordingTooNew, "a newer recording format"},
    {kExitRecordingTruncated, "a truncated recording"},
    {kExitRecordingCorrupted, "a corrupted recording"},
    {kExitReplayDiverged, "the replay went another way than the recorded run"},
    {kExitUsage, "bad command line"},
    {kExitNoInput, "unreadable script or recording"},
    {kExitInternal, "internal error"},
};

// Only the full name matches; there are no abbreviations. The pointer leads into the constant
// table, so equal pointers mean the same option, which parseOptions uses to find repeats.
const OptionSpec* findOption(std::string_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

}  // namespace

// Builds the option list in two columns: the name with its value, padded to kHelpColumn, then the
// help.
std::string usageText() {
  std::string text =
      "usage: zelto-race [--scale N] [--fullscreen] [--no-aspect] [--volume N]\n"
      "                  [--record FILE | --replay FILE]\n"
      "       zelto-race --terminal [--terminal-graphics KIND] [--volume N]\n"
      "                  [--record FILE | --replay FILE]\n"
      "       zelto-race --headless [--script FILE] [--clock HH:MM:SS.hh] [--record FILE]\n"
      "       zelto-race --headless --replay FILE [--script FILE]\n"
      "       zelto-race --help | --version\n"
      "\n";
  constexpr size_t kHelpColumn = 19;
  for (const OptionSpec& spec : kOptions) {
    std::string head = "  " + std::string(spec.name);
    if (!spec.valueName.empty()) head += " " + std::string(spec.valueName);
    // A name too long for its column has its help start on the next line.
    if (head.size() >= kHelpColumn) {
      // "  --terminal-graphics KIND" is 26 characters, more than the 19 of the column, so it gets
      // a line of its own. The cleared head is then padded to a blank column for the help below
      // it.
      text += head + '\n';
      head.clear();
    }
    head.resize(kHelpColumn, ' ');
    text += head;
    // A line break in the help is followed by a blank column, so continuation lines stay under the
    // first.
    for (char c : spec.help) text += c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, c);
    text += '\n';
  }
  text +=
      "\n"
      "The window opens at the largest scale that fits the desktop, its title bar on the screen.\n"
      "Alt+Enter: full screen on or off. Alt+S: the picture saved as\n"
      "zelto-race-YYYYMMDD-HHMMSS.png in " +
      std::string(platform::system::picturesFolderName()) +
      ", or else the current folder.\n"
      "Pause: everything stands still until the next key (Ctrl+Pause is Ctrl+Break).\n"
      "The mouse pointer hides over the picture in full screen and after 2 s without movement.\n"
      "After Ctrl+C the last screen stays until a key, the close button or 3 s.\n"
      "In the terminal: Ctrl+\\ is Ctrl+Break, F12 is Pause, Ctrl+Z suspends the game until fg;\n"
      "without a sound device beeps are the terminal's bell and tunes are silent.\n"
      "\n"
      "exit statuses:\n";
  for (const auto& [status, meaning] : kExitStatuses) {
    std::string number = std::to_string(status);
    // Aligns the numbers to the right in four characters: 3 gets three spaces, 64 gets two. The
    // subtraction is unsigned, so a status may have at most four characters.
    text += std::string(4 - number.size(), ' ') + number + "  " + std::string(meaning) + '\n';
  }
  return text;
}

// Stops at the first error, so a bad argument before --help is reported, while one after it is not
// reached.
OptionsResult parseOptions(const std::vector<std::string>& arguments) {
  OptionsResult result;
  Options options;
  // The options seen so far, needed because Options cannot tell an option given with its default
  // value from one not given.
  std::vector<const OptionSpec*> given;
  auto fail = [&result](std::string message) {
    result.error = std::move(message);
    return result;
  };

  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    // Only arguments that begin with "--" are split, and only at the first equals sign:
    // "--record=a=b" names the file "a=b".
    if (size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const OptionSpec* spec = findOption(name);
    if (spec == nullptr) {
      if (name.rfind("-", 0) == 0) return fail("unknown option " + name);
      return fail("unexpected argument \"" + name + "\"");
    }
    if (!spec->valueName.empty() && !value) {
      if (i + 1 >= arguments.size()) return fail("option " + name + " needs a value");
      // The next argument is taken whatever it looks like, so "--script --clock" reads a file
      // named "--clock". "--script=" already has a value, though an empty one, and takes nothing
      // from the next argument.
      value = arguments[++i];
    }
    // An empty value counts too: "--fullscreen=" is refused.
    if (spec->valueName.empty() && value) return fail("option " + name + " takes no value");
    if (std::find(given.begin(), given.end(), spec) != given.end()) return fail("option " + name + " given twice");
    given.push_back(spec);
    if (auto error = spec->apply(options, value.value_or(""))) return fail(*error);
    // --help and --version answer at once, whatever else the line holds.
    if (options.action == Options::Action::Help || options.action == Options::Action::Version) {
      result.options = options;
      return result;
    }
  }
  if (options.recordPath && options.replayPath) return fail("--record and --replay do not go together");
  // Looks at the list and not at clockMicros, since "--clock 12:00:00" leaves that at its default.
  if (options.replayPath && std::find(given.begin(), given.end(), findOption("--clock")) != given.end())
    return fail("--clock does not go with --replay: the recording holds its clock");
  if (std::find(given.begin(), given.end(), findOption("--terminal")) != given.end() &&
      std::find(given.begin(), given.end(), findOption("--headless")) != given.end()) {
    return fail("--terminal and --headless do not go together");
  }
  const bool headless = options.action == Options::Action::Headless;
  const bool terminal = options.action == Options::Action::Terminal;
  // Exactly one bit, for the run chosen; without --headless or --terminal it is the window.
  const uint8_t run = headless ? kHeadless : terminal ? kTerminal : kWindow;
  for (const OptionSpec* spec : given) {
    const std::string name(spec->name);
    // --volume has scope 1 + 4 = 5: a terminal run (4) shares a bit and passes, a headless run (2)
    // shares none and fails.
    if (spec->scope & run) continue;
    if (spec->scope == kHeadless) return fail(name + " needs --headless");
    if (spec->scope == kTerminal) return fail(name + " needs --terminal");
    // Only options whose scope includes the window get this far, so the run is headless or in the
    // terminal, and the message needs just those two names.
    return fail(name + " applies to the window, not to " + (headless ? "--headless" : "--terminal"));
  }
  // Filled in only after the last check, so a caller that finds options set has a command line
  // that passed them all.
  result.options = options;
  return result;
}

}  // namespace app

#include "app/options.h"

#include <charconv>

namespace app {

namespace {

// A field of 1 or 2 digits.
std::optional<int> twoDigits(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<int64_t> parseClock(std::string_view text) {
  size_t firstColon = text.find(':');
  if (firstColon == std::string_view::npos) return std::nullopt;
  size_t secondColon = text.find(':', firstColon + 1);
  if (secondColon == std::string_view::npos) return std::nullopt;
  std::string_view secondsPart = text.substr(secondColon + 1);
  std::string_view hundredthsPart;
  bool hasFraction = false;
  if (size_t dot = secondsPart.find('.'); dot != std::string_view::npos) {
    hundredthsPart = secondsPart.substr(dot + 1);
    secondsPart = secondsPart.substr(0, dot);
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
  if (!hours || !minutes || !seconds || !hundredths || *hours > 23 || *minutes > 59 || *seconds > 59) return std::nullopt;
  return ((static_cast<int64_t>(*hours) * 60 + *minutes) * 60 + *seconds) * 1'000'000 + *hundredths * 10'000LL;
}

std::string usageText() {
  return "usage: zelto-race [--scale N] [--fullscreen] [--no-aspect]\n"
         "       zelto-race --headless [--script FILE] [--clock HH:MM:SS.hh]\n"
         "       zelto-race --help | --version\n"
         "\n"
         "  --scale N        window scale 1-16 (default: the largest that fits the desktop)\n"
         "  --fullscreen     full screen\n"
         "  --no-aspect      square pixels instead of the 4:3 picture\n"
         "  --headless       no window: virtual clock, keys from a script, dumps on standard output\n"
         "  --script FILE    the script (default: standard input)\n"
         "  --clock TIME     time of day at start, HH:MM:SS.hh (default 12:00:00.00)\n"
         "\n"
         "exit status: 0 done, 1 no window could be opened, 2 malformed script line,\n"
         "3 an until timed out, 5 a png could not be written, 64 bad command line,\n"
         "66 unreadable script file, 70 internal error\n";
}

OptionsResult parseOptions(const std::vector<std::string>& arguments) {
  OptionsResult result;
  Options options;
  bool headless = false;
  std::string windowOption;    // the first window-only option given
  std::string headlessOption;  // the first headless-only option given
  auto fail = [&result](std::string message) {
    result.error = std::move(message);
    return result;
  };

  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    if (size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    bool takesValue = name == "--scale" || name == "--script" || name == "--clock";
    if (takesValue && !value) {
      if (i + 1 >= arguments.size()) return fail("option " + name + " needs a value");
      value = arguments[++i];
    }
    if (!takesValue && value) return fail("option " + name + " takes no value");

    if (name == "--help") {
      options.action = Options::Action::Help;
      result.options = options;
      return result;
    } else if (name == "--version") {
      options.action = Options::Action::Version;
      result.options = options;
      return result;
    } else if (name == "--headless") {
      headless = true;
    } else if (name == "--scale") {
      int scale = 0;
      auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), scale);
      if (error != std::errc() || end != value->data() + value->size() || scale < 1 || scale > 16)
        return fail("--scale: \"" + *value + "\" is not a whole number from 1 to 16");
      options.scale = scale;
      if (windowOption.empty()) windowOption = name;
    } else if (name == "--fullscreen") {
      options.fullscreen = true;
      if (windowOption.empty()) windowOption = name;
    } else if (name == "--no-aspect") {
      options.aspectCorrection = false;
      if (windowOption.empty()) windowOption = name;
    } else if (name == "--script") {
      if (value->empty()) return fail("--script needs a file name");
      options.scriptPath = *value;
      if (headlessOption.empty()) headlessOption = name;
    } else if (name == "--clock") {
      auto clock = parseClock(*value);
      if (!clock) return fail("--clock: \"" + *value + "\" is not a time of day HH:MM:SS.hh");
      options.clockMicros = *clock;
      if (headlessOption.empty()) headlessOption = name;
    } else if (name.rfind("-", 0) == 0) {
      return fail("unknown option " + name);
    } else {
      return fail("unexpected argument \"" + name + "\"");
    }
  }
  if (headless && !windowOption.empty()) return fail(windowOption + " applies to the window, not to --headless");
  if (!headless && !headlessOption.empty()) return fail(headlessOption + " needs --headless");
  options.action = headless ? Options::Action::Headless : Options::Action::Window;
  result.options = options;
  return result;
}

}  // namespace app

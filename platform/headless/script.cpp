#include "platform/headless/script.h"

#include <array>
#include <cctype>

#include "platform/common/cp437.h"

namespace platform::headless {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view skipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  return text.substr(i);
}

// Splits off the next run of non-blanks.
std::string_view nextToken(std::string_view& rest) {
  rest = skipBlanks(rest);
  size_t end = 0;
  while (end < rest.size() && !isBlank(rest[end])) ++end;
  std::string_view token = rest.substr(0, end);
  rest = rest.substr(end);
  return token;
}

// After a command's arguments only blanks or a comment may follow.
bool onlyComment(std::string_view rest) {
  rest = skipBlanks(rest);
  return rest.empty() || rest.front() == '#';
}

struct Modifier {
  const char* name;
  uint8_t bit;
};
constexpr std::array<Modifier, 5> kModifiers = {{
    {"ctrl", kCtrl}, {"shift", kShift}, {"alt", kAlt}, {"numlock", kNumLock}, {"capslock", kCapsLock}}};

struct NamedKey {
  const char* name;
  uint8_t character;
  uint8_t scanCode;
  uint8_t ctrlScanCode;  // the key's own code with Ctrl held; 0: the plain code with the Ctrl bit
};
constexpr std::array<NamedKey, 31> kNamedKeys = {{
    {"enter", 13, 0, 0},  {"esc", 27, 0, 0},     {"backspace", 8, 0, 0}, {"tab", 9, 0, 0},
    {"space", 32, 0, 0},  {"del", 0, 83, 0},     {"ins", 0, 82, 0},      {"home", 0, 71, 119},
    {"end", 0, 79, 117},  {"left", 0, 75, 115},  {"right", 0, 77, 116},  {"up", 0, 72, 0},
    {"down", 0, 80, 0},   {"pgup", 0, 73, 132},  {"pgdn", 0, 81, 118},   {"f1", 0, 59, 0},
    {"f2", 0, 60, 0},     {"f3", 0, 61, 0},      {"f4", 0, 62, 0},       {"f5", 0, 63, 0},
    {"f6", 0, 64, 0},     {"f7", 0, 65, 0},      {"f8", 0, 66, 0},       {"f9", 0, 67, 0},
    {"f10", 0, 68, 0},    {"f11", 0, 133, 0},    {"f12", 0, 134, 0},     {"break", 0, 70, 0},
    {"escape", 27, 0, 0}, {"delete", 0, 83, 0},  {"insert", 0, 82, 0},
}};

// The one character of `text` when it holds exactly one (UTF-8).
std::optional<char32_t> singleCharacter(std::string_view text) {
  if (text.empty()) return std::nullopt;
  size_t position = 0;
  char32_t c = cp437::decodeUtf8(text, position);
  if (position != text.size()) return std::nullopt;
  return c;
}

std::optional<KeyEvent> characterKey(char32_t character, uint8_t shift, std::string& why) {
  auto code = cp437::fromUnicode(character);
  if (!code) {
    why = "the character has no code-page-437 code";
    return std::nullopt;
  }
  if (*code <= 32 || *code == 127) {
    why = "not a printable character (use a key name)";
    return std::nullopt;
  }
  KeyEvent key{*code, 0, shift};
  if (shift & kCtrl) {
    uint8_t c = *code;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '[' && c <= '_')) key.character = c & 31;
  }
  return key;
}

std::optional<int> parseLine(std::string_view line, int lineNumber, Script& script, std::string& why);

// The codes whose glyphs spell `text` on the screen. The screen shows codes 1-31 and 127 as
// pictures, so the ASCII control characters (and malformed bytes) can never be found.
std::optional<std::string> screenCodes(std::string_view text) {
  std::string codes;
  size_t position = 0;
  while (position < text.size()) {
    char32_t c = cp437::decodeUtf8(text, position);
    if (c < 32 || c == 127) return std::nullopt;
    auto code = cp437::fromUnicode(c);
    if (!code) return std::nullopt;
    codes.push_back(static_cast<char>(*code));
  }
  return codes;
}

}  // namespace

std::optional<KeyEvent> parseKeyName(std::string_view name, std::string& why) {
  if (name.empty()) {
    why = "key needs a key name";
    return std::nullopt;
  }
  uint8_t shift = 0;
  // Modifier prefixes; a lone '+' (or "ctrl++") is the plus key.
  for (;;) {
    size_t plus = name.find('+');
    if (plus == std::string_view::npos || plus == 0 || plus + 1 >= name.size()) break;
    std::string prefix = lower(name.substr(0, plus));
    bool found = false;
    for (const Modifier& modifier : kModifiers) {
      if (prefix == modifier.name) {
        shift |= modifier.bit;
        found = true;
      }
    }
    if (!found) {
      why = "unknown modifier \"" + std::string(name.substr(0, plus)) + "\"";
      return std::nullopt;
    }
    name = name.substr(plus + 1);
  }
  if (auto c = singleCharacter(name)) return characterKey(*c, shift, why);
  std::string key = lower(name);
  for (const NamedKey& named : kNamedKeys) {
    if (key != named.name) continue;
    KeyEvent event{named.character, named.scanCode, shift};
    if ((shift & kCtrl) && named.ctrlScanCode != 0) event.scanCode = named.ctrlScanCode;
    return event;
  }
  why = "unknown key \"" + std::string(name) + "\"";
  return std::nullopt;
}

std::optional<int64_t> parseSeconds(std::string_view text) {
  constexpr size_t kMaxWholeDigits = 9;  // keeps every sum of script times far inside 64 bits
  int64_t whole = 0;
  size_t i = 0;
  size_t wholeDigits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (++wholeDigits > kMaxWholeDigits) return std::nullopt;
    whole = whole * 10 + (text[i] - '0');
    ++i;
  }
  int64_t micros = whole * 1'000'000;
  size_t fractionDigits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    int64_t scale = 100'000;
    bool roundUp = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      int digit = text[i] - '0';
      if (fractionDigits < 6) {
        micros += digit * scale;
        scale /= 10;
      } else if (fractionDigits == 6) {
        roundUp = digit >= 5;
      }
      ++fractionDigits;
      ++i;
    }
    if (roundUp) ++micros;
  }
  if (i != text.size() || wholeDigits + fractionDigits == 0) return std::nullopt;
  return micros;
}

ParseResult parseScript(std::string_view text) {
  ParseResult result;
  Script script;
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string why;
    if (parseLine(line, lineNumber, script, why)) {
      result.errorLine = lineNumber;
      result.error = why;
      return result;
    }
  }
  result.script = std::move(script);
  return result;
}

namespace {

// Parses one line into `script`. Returns a value (the line number) on an error.
std::optional<int> parseLine(std::string_view line, int lineNumber, Script& script, std::string& why) {
  std::string_view rest = skipBlanks(line);
  if (rest.empty() || rest.front() == '#') return std::nullopt;
  std::string_view word = nextToken(rest);
  auto fail = [&](std::string message) -> std::optional<int> {
    why = std::move(message);
    return lineNumber;
  };
  Command command;
  command.line = lineNumber;

  if (word == "type") {
    // The rest of the line after one blank, literally.
    if (!rest.empty()) rest.remove_prefix(1);
    for (char code : cp437::fromUtf8(rest)) {
      if (code == 0) continue;
      command.kind = Command::Kind::Key;
      command.key = KeyEvent{static_cast<uint8_t>(code), 0, 0};
      script.commands.push_back(command);
    }
    return std::nullopt;
  }
  if (word == "key") {
    std::string_view name = nextToken(rest);
    auto key = parseKeyName(name, why);
    if (!key) return lineNumber;
    command.kind = Command::Kind::Key;
    command.key = *key;
  } else if (word == "wait") {
    std::string_view value = nextToken(rest);
    if (value.empty()) return fail("wait needs a number of seconds");
    auto micros = parseSeconds(value);
    if (!micros) return fail("wait: \"" + std::string(value) + "\" is not a number of seconds");
    command.kind = Command::Kind::Wait;
    command.micros = *micros;
  } else if (word == "until") {
    rest = skipBlanks(rest);
    if (rest.empty() || rest.front() != '"') return fail("until needs a text in double quotes");
    size_t close = rest.rfind('"');
    if (close == 0) return fail("until: the text has no closing double quote");
    command.kind = Command::Kind::Until;
    command.text = std::string(rest.substr(1, close - 1));
    command.untilCodes = screenCodes(command.text);
    command.micros = kDefaultUntilMicros;
    rest = rest.substr(close + 1);
    if (!rest.empty() && !isBlank(rest.front())) return fail("until: a blank must follow the closing quote");
    std::string_view save = rest;
    std::string_view value = nextToken(rest);
    if (!value.empty() && value.front() != '#') {
      auto micros = parseSeconds(value);
      if (!micros) return fail("until: \"" + std::string(value) + "\" is not a number of seconds");
      command.micros = *micros;
    } else {
      rest = save;
    }
  } else if (word == "png") {
    rest = skipBlanks(rest);
    if (!rest.empty() && rest.front() == '"') {
      size_t close = rest.find('"', 1);
      if (close == std::string_view::npos) return fail("png: the file name has no closing double quote");
      command.text = std::string(rest.substr(1, close - 1));
      rest = rest.substr(close + 1);
    } else {
      command.text = std::string(nextToken(rest));
    }
    if (command.text.empty()) return fail("png needs a file name");
    command.kind = Command::Kind::Png;
  } else if (word == "screen") {
    command.kind = Command::Kind::Screen;
  } else if (word == "attrs") {
    command.kind = Command::Kind::Attrs;
  } else if (word == "pixels") {
    command.kind = Command::Kind::Pixels;
  } else if (word == "sound") {
    command.kind = Command::Kind::Sound;
  } else if (word == "state") {
    command.kind = Command::Kind::State;
  } else if (word == "quit") {
    command.kind = Command::Kind::Quit;
  } else {
    return fail("unknown command \"" + std::string(word) + "\"");
  }
  if (!onlyComment(rest)) return fail("unexpected text after " + std::string(word) + ": \"" + std::string(skipBlanks(rest)) + "\"");
  script.commands.push_back(std::move(command));
  return std::nullopt;
}

}  // namespace

}  // namespace platform::headless

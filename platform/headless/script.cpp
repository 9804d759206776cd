/*
 * Turns script text into a list of commands and stops at the first line that is wrong. parseScript
 * cuts the text into lines; parseLine takes the first word, finds it in a table and lets the
 * reader named there fill the command. The readers shorten one shared view of the line as they go,
 * so that what remains can be checked for being a comment. A type line goes past the table and
 * becomes one key command per character. Errors travel up as text, and parseScript adds the line
 * number.
 */
#include "platform/headless/script.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/shared/text/cp437.h"
#include "platform/scan_codes.h"

namespace platform::headless {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 have where char is signed.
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
  // The token is a view into the line, not a copy, and is empty when only blanks were left; the
  // argument readers take that as a missing argument.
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

// An entry has either a character and scan code 0, or character 0 and a scan code. Several names
// may lead to the same key, as del and delete do.
struct NamedKey {
  const char* name;
  uint8_t character;
  uint8_t scanCode;  // with Ctrl held: scan::withCtrl of it
};
constexpr std::array<NamedKey, 32> kNamedKeys = {{
    {"enter", 13, 0},           {"esc", 27, 0},           {"backspace", 8, 0},        {"tab", 9, 0},
    {"space", 32, 0},           {"del", 0, scan::kDel},   {"ins", 0, scan::kIns},     {"home", 0, scan::kHome},
    {"end", 0, scan::kEnd},     {"left", 0, scan::kLeft}, {"right", 0, scan::kRight}, {"up", 0, scan::kUp},
    {"down", 0, scan::kDown},   {"pgup", 0, scan::kPgUp}, {"pgdn", 0, scan::kPgDn},   {"f1", 0, scan::kF1},
    {"f2", 0, scan::kF1 + 1},   {"f3", 0, scan::kF1 + 2}, {"f4", 0, scan::kF1 + 3},   {"f5", 0, scan::kF1 + 4},
    {"f6", 0, scan::kF1 + 5},   {"f7", 0, scan::kF1 + 6}, {"f8", 0, scan::kF1 + 7},   {"f9", 0, scan::kF1 + 8},
    {"f10", 0, scan::kF10},     {"f11", 0, scan::kF11},   {"f12", 0, scan::kF12},     {"break", 0, scan::kBreak},
    {"escape", 27, 0},          {"delete", 0, scan::kDel}, {"insert", 0, scan::kIns},   {"pause", 0, scan::kPause},
}};

// The one character of `text` when it holds exactly one (UTF-8).
std::optional<char32_t> singleCharacter(std::string_view text) {
  if (text.empty()) return std::nullopt;
  size_t position = 0;
  char32_t c = cp437::decodeUtf8(text, position);
  // The decoder has moved position past one character, so anything left over means a longer text.
  // For "f1" it stops at 1 of 2 bytes, and the caller goes on to look the text up as a key name.
  if (position != text.size()) return std::nullopt;
  return c;
}

std::optional<KeyEvent> characterKey(char32_t character, uint8_t shift, std::string& why) {
  auto code = cp437::fromUnicode(character);
  if (!code) {
    why = "the character has no code-page-437 code";
    return std::nullopt;
  }
  // Blanks and control characters have to be given by name, as with space or enter; this also
  // keeps character 0 out, which in a KeyEvent means that the key has no character.
  if (*code <= 32 || *code == 127) {
    why = "not a printable character (use a key name)";
    return std::nullopt;
  }
  KeyEvent key{*code, 0, shift};
  if (shift & kCtrl) {
    uint8_t c = *code;
    // Ctrl folds letters and the signs from '[' to '_' onto the control codes by keeping the low
    // five bits: 'c' is 99 and 'C' is 67, and both become 3. Other characters, such as digits,
    // keep their code and show Ctrl only in the shift bits.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '[' && c <= '_')) key.character = c & 31;
  }
  return key;
}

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
    // The loop ends when no '+' is left to split at, or when the '+' is the first or last
    // character. In "ctrl++" the first '+' at 4 splits off ctrl and leaves "+", which is then the
    // key itself. In "ctrl+" nothing follows the sign, so the whole text goes on and is refused as
    // an unknown key.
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
  // A single character is tried before the names and keeps its case, so A and a give codes 65 and
  // 97, while key names are compared in lower case.
  if (auto c = singleCharacter(name)) return characterKey(*c, shift, why);
  std::string key = lower(name);
  for (const NamedKey& named : kNamedKeys) {
    if (key != named.name) continue;
    // Ctrl+Pause is the Break key, as on a PC keyboard.
    if (named.scanCode == scan::kPause && (shift & kCtrl)) return KeyEvent{0, scan::kBreak, shift};
    // Ctrl changes the scan code only: ctrl+enter still carries character 13, unlike the letters
    // in characterKey.
    return KeyEvent{named.character, (shift & kCtrl) ? scan::withCtrl(named.scanCode) : named.scanCode, shift};
  }
  why = "unknown key \"" + std::string(name) + "\"";
  return std::nullopt;
}

// Works in whole numbers from digit to digit, so no floating-point error creeps in. For "1.5" the
// whole part gives 1,000,000 and the first fraction digit adds 5 * 100,000, which makes 1,500,000.
std::optional<int64_t> parseSeconds(std::string_view text) {
  constexpr size_t kMaxWholeDigits = 9;  // keeps every sum of script times far inside 64 bits
  int64_t whole = 0;
  size_t i = 0;
  size_t wholeDigits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Leading zeros count as digits too, so ten zeros are refused like any other ten digits.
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
        // Only the seventh fraction digit decides the rounding; later ones are read and ignored.
        // "0.0000015" has 1 as its sixth digit and 5 as its seventh, and so gives 2 microseconds.
        roundUp = digit >= 5;
      }
      ++fractionDigits;
      ++i;
    }
    if (roundUp) ++micros;
  }
  // Text left over, a sign or an exponent for instance, makes the number invalid. One digit on
  // either side of the point is enough, so ".5" and "5." pass while "." and an empty text do not.
  if (i != text.size() || wholeDigits + fractionDigits == 0) return std::nullopt;
  return micros;
}

namespace {

// What is wrong with a script line.
struct LineError {
  std::string message;
};
using Outcome = std::optional<LineError>;  // empty: the line is good

Outcome error(std::string message) { return LineError{std::move(message)}; }

// The arguments of one command: read from `rest` into `command`; `rest` keeps what follows them.
using ArgumentReader = Outcome (*)(std::string_view& rest, Command& command);

Outcome keyArguments(std::string_view& rest, Command& command) {
  std::string why;
  auto key = parseKeyName(nextToken(rest), why);
  if (!key) return error(why);
  command.key = *key;
  return std::nullopt;
}

Outcome waitArguments(std::string_view& rest, Command& command) {
  std::string_view value = nextToken(rest);
  if (value.empty()) return error("wait needs a number of seconds");
  auto micros = parseSeconds(value);
  if (!micros) return error("wait: \"" + std::string(value) + "\" is not a number of seconds");
  command.micros = *micros;
  return std::nullopt;
}

// The text runs from the first double quote to the last, so that it may hold quotes itself.
Outcome untilArguments(std::string_view& rest, Command& command) {
  rest = skipBlanks(rest);
  if (rest.empty() || rest.front() != '"') return error("until needs a text in double quotes");
  size_t close = rest.rfind('"');
  // The search from the end found the opening quote itself, so there is no second one.
  if (close == 0) return error("until: the text has no closing double quote");
  command.text = std::string(rest.substr(1, close - 1));
  // A text that the screen cannot show is no error here: the command is kept with untilCodes
  // empty.
  command.untilCodes = screenCodes(command.text);
  command.micros = kDefaultUntilMicros;
  rest = rest.substr(close + 1);
  if (!rest.empty() && !isBlank(rest.front())) return error("until: a blank must follow the closing quote");
  // The token is read only to see whether a limit follows. When it is the start of a comment, the
  // view is put back so that parseLine still finds the '#'; otherwise "# note" would leave "note"
  // behind as unexpected text.
  std::string_view save = rest;
  std::string_view value = nextToken(rest);
  if (value.empty() || value.front() == '#') {
    rest = save;
    return std::nullopt;
  }
  auto micros = parseSeconds(value);
  if (!micros) return error("until: \"" + std::string(value) + "\" is not a number of seconds");
  command.micros = *micros;
  return std::nullopt;
}

Outcome pngArguments(std::string_view& rest, Command& command) {
  rest = skipBlanks(rest);
  if (!rest.empty() && rest.front() == '"') {
    // The name ends at the next quote, not at the last one as in until, so a quoted file name
    // cannot hold a quote but may hold blanks.
    size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return error("png: the file name has no closing double quote");
    command.text = std::string(rest.substr(1, close - 1));
    rest = rest.substr(close + 1);
  } else {
    command.text = std::string(nextToken(rest));
  }
  if (command.text.empty()) return error("png needs a file name");
  return std::nullopt;
}

// Words are compared exactly as written, so a command in capitals is unknown, unlike key names,
// whose case does not matter.
struct CommandWord {
  std::string_view word;
  Command::Kind kind;
  ArgumentReader arguments;  // none: the command takes no arguments
};
constexpr std::array<CommandWord, 10> kCommandWords = {{
    {"key", Command::Kind::Key, keyArguments},
    {"wait", Command::Kind::Wait, waitArguments},
    {"until", Command::Kind::Until, untilArguments},
    {"png", Command::Kind::Png, pngArguments},
    {"screen", Command::Kind::Screen, nullptr},
    {"attrs", Command::Kind::Attrs, nullptr},
    {"pixels", Command::Kind::Pixels, nullptr},
    {"sound", Command::Kind::Sound, nullptr},
    {"state", Command::Kind::State, nullptr},
    {"quit", Command::Kind::Quit, nullptr},
}};

// `type` takes the rest of the line after one blank, literally, and gives a key a character.
void typeLine(std::string_view rest, int lineNumber, Script& script) {
  // The view still begins with the blank that ended the word. Only that one is dropped: with two
  // blanks after type, the second is typed as a key.
  if (!rest.empty()) rest.remove_prefix(1);
  for (char code : cp437::fromUtf8(rest)) {
    // Character 0 would mean a key without a character, so such a code gives no command.
    if (code == 0) continue;
    Command command;
    command.line = lineNumber;
    command.kind = Command::Kind::Key;
    command.key = KeyEvent{static_cast<uint8_t>(code), 0, 0};
    script.commands.push_back(command);
  }
}

// Parses one line into `script`: blank lines and comments give nothing.
Outcome parseLine(std::string_view line, int lineNumber, Script& script) {
  std::string_view rest = skipBlanks(line);
  if (rest.empty() || rest.front() == '#') return std::nullopt;
  const std::string_view word = nextToken(rest);
  // Handled ahead of the table because the rest of the line is literal, a '#' included, and
  // because one line may add many commands or none.
  if (word == "type") {
    typeLine(rest, lineNumber, script);
    return std::nullopt;
  }
  const auto found = std::find_if(kCommandWords.begin(), kCommandWords.end(),
                                  [word](const CommandWord& entry) { return entry.word == word; });
  if (found == kCommandWords.end()) return error("unknown command \"" + std::string(word) + "\"");
  Command command;
  command.line = lineNumber;
  command.kind = found->kind;
  if (found->arguments) {
    if (Outcome wrong = found->arguments(rest, command)) return wrong;
  }
  if (!onlyComment(rest)) {
    return error("unexpected text after " + std::string(word) + ": \"" + std::string(skipBlanks(rest)) + "\"");
  }
  // The command is added only after its arguments and the end of the line have passed, so a bad
  // line adds nothing.
  script.commands.push_back(std::move(command));
  return std::nullopt;
}

}  // namespace

ParseResult parseScript(std::string_view text) {
  ParseResult result;
  Script script;
  int lineNumber = 0;
  size_t start = 0;
  // A line break at the very end starts no further line, and an empty text gives a valid script
  // without commands.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Lines ending in CR LF leave the CR behind, which is not a blank here and would become part
    // of the last argument.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (std::optional<LineError> wrong = parseLine(line, lineNumber, script)) {
      result.errorLine = lineNumber;
      result.error = std::move(wrong->message);
      return result;
    }
  }
  // Set only after the last line, so on an error the commands read up to then are dropped and the
  // result holds no script.
  result.script = std::move(script);
  return result;
}

}  // namespace platform::headless

// The script parser of the headless mode and the command line.
#include <gtest/gtest.h>

#include "app/options.h"
#include "platform/headless/script.h"
#include "tests/support/script_output.h"

namespace {

using platform::KeyEvent;
using platform::headless::Command;
using platform::headless::parseKeyName;
using platform::headless::parseScript;
using platform::headless::parseSeconds;
using platform::headless::Script;
using testing_support::runScript;
using testing_support::ScriptRun;
using Kind = Command::Kind;

// Short forms of the shift bits keep the tables below readable; rows join them with |, as in kCtrl
// | kNumLock.
constexpr uint8_t kShift = platform::kShift, kCtrl = platform::kCtrl, kAlt = platform::kAlt,
                  kNumLock = platform::kNumLock, kCapsLock = platform::kCapsLock;

// A script that fails to parse is reported with its line and message but does not stop the test:
// the caller gets an empty Script. Callers that index into the commands therefore check their
// number first.
Script parsed(std::string_view text) {
  auto result = parseScript(text);
  EXPECT_TRUE(result.script.has_value()) << "line " << result.errorLine << ": " << result.error;
  return result.script.value_or(Script{});
}

TEST(ScriptKeys, EveryNameAndModifier) {
  // Each row pairs a name as written in a script with the event it must give. In this table an
  // event carries either a character or a scan code, and the other one is 0.
  struct Case {
    const char* name;
    KeyEvent key;
  };
  // Names and modifiers ignore case ("Enter", "CTRL+ALT+del"), but a single character keeps its
  // own: "Z" is not "z". Ctrl turns a letter into its control code whatever its case, so c, the
  // third letter, gives 3 and Z gives 26, while '+' stays as it is. With Ctrl, the left arrow
  // changes its scan code from 75 to 115, but the up arrow stays at 72. In "ctrl++" the first plus
  // separates and the second is the key.
  const Case cases[] = {
      {"a", {'a', 0, 0}},
      {"Z", {'Z', 0, 0}},
      {"1", {'1', 0, 0}},
      {"+", {'+', 0, 0}},
      {"#", {'#', 0, 0}},
      {"~", {'~', 0, 0}},
      {"\xC3\xA1", {160, 0, 0}},  // a with acute accent, as UTF-8
      {"enter", {13, 0, 0}},
      {"Enter", {13, 0, 0}},
      {"esc", {27, 0, 0}},
      {"backspace", {8, 0, 0}},
      {"tab", {9, 0, 0}},
      {"space", {32, 0, 0}},
      {"del", {0, 83, 0}},
      {"ins", {0, 82, 0}},
      {"home", {0, 71, 0}},
      {"end", {0, 79, 0}},
      {"left", {0, 75, 0}},
      {"right", {0, 77, 0}},
      {"up", {0, 72, 0}},
      {"down", {0, 80, 0}},
      {"pgup", {0, 73, 0}},
      {"pgdn", {0, 81, 0}},
      {"f1", {0, 59, 0}},
      {"f5", {0, 63, 0}},
      {"f10", {0, 68, 0}},
      {"F11", {0, 133, 0}},
      {"f12", {0, 134, 0}},
      {"break", {0, 70, 0}},
      {"ctrl+c", {3, 0, kCtrl}},
      {"ctrl+a", {1, 0, kCtrl}},
      {"ctrl+Z", {26, 0, kCtrl}},
      {"ctrl+]", {29, 0, kCtrl}},
      {"ctrl+\\", {28, 0, kCtrl}},
      {"ctrl++", {'+', 0, kCtrl}},
      {"ctrl+left", {0, 115, kCtrl}},
      {"ctrl+right", {0, 116, kCtrl}},
      {"ctrl+end", {0, 117, kCtrl}},
      {"ctrl+home", {0, 119, kCtrl}},
      {"ctrl+up", {0, 72, kCtrl}},
      {"ctrl+break", {0, 70, kCtrl}},
      {"pause", {0, 69, 0}},
      {"shift+pause", {0, 69, kShift}},
      {"ctrl+pause", {0, 70, kCtrl}},  // Break
      {"numlock+ctrl+break", {0, 70, kCtrl | kNumLock}},
      {"capslock+ctrl+break", {0, 70, kCtrl | kCapsLock}},
      {"CTRL+ALT+del", {0, 83, kCtrl | kAlt}},
      {"shift+a", {'a', 0, kShift}},
      {"shift+tab", {9, 0, kShift}},
      {"alt+f4", {0, 62, kAlt}},
  };
  for (const Case& c : cases) {
    std::string why;
    auto key = parseKeyName(c.name, why);
    // The key is dereferenced below, so a name that is not recognised has to end the test here.
    ASSERT_TRUE(key.has_value()) << c.name << ": " << why;
    EXPECT_EQ(key->character, c.key.character) << c.name;
    EXPECT_EQ(key->scanCode, c.key.scanCode) << c.name;
    EXPECT_EQ(key->shift, c.key.shift) << c.name;
  }
}

// `key pause` mid-race: the dumps inside the pause show the screen and time of the moment it
// began, and the run around them is the run without the pause to the byte, sound and all (the
// game cannot tell); the next key resumes and never reaches the game.
TEST(ScriptPause, TheProgramStandsStillAndCannotTellTheDifference) {
  // Each `until` holds the next key back until its prompt is on the screen, so no answer is typed
  // too early. The `sound` near the end uses up the sounds so far, and later listings hold only
  // what comes after it. The final `screen` is the reference for the moment at which the pause
  // begins.
  const std::string before = R"(until "Premi un tasto per iniziare."
key space
until "per giocare"
key 2
until "Quanti giocatori"
type 1
key enter
until "GIOC.  1"
type Ada
key enter
until "Ada,su che cavallo"
type 3
key enter
until "Ada,quanto punti"
type 10
key enter
until "per farli partire"
key space
wait 6.3
sound
screen
)";
  // The second screen, taken 30 seconds later, together with the state and the sounds shows
  // whether the race went on alike in both runs.
  const std::string after = R"(wait 30
screen
state
sound
)";
  // `screen` comes first, so its header marks where the pause's output starts, and it is the only
  // one here. `state` comes last, so its output shows that the script got through the whole pause.
  const std::string pauseDumps = R"(screen
wait 5
sound
pixels
state
)";
  // The reference run: the same script with no pause in it.
  const ScriptRun plain = runScript(before + after);
  const ScriptRun paused = runScript(before + "key pause\n" + pauseDumps + "key space\n" + after);
  // No key follows to resume the game, because Ctrl+Pause does not pause it.
  const ScriptRun ctrlPause = runScript(before + "key ctrl+pause\n" + after);
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(paused.status, 0) << paused.err;
  // One screen comes from `before` and one from `after`; the paused run has the pause's own
  // between them. The counts must hold before the screens are indexed.
  ASSERT_EQ(plain.screens.size(), 2u);
  ASSERT_EQ(paused.screens.size(), 3u);
  // The pause's screen is the race as it stood before it, at the same time.
  EXPECT_EQ(paused.screens[1].header, plain.screens[0].header);
  EXPECT_EQ(paused.screens[1].rows, plain.screens[0].rows);
  // Makes sure that the wait of 6.3 seconds ended in the race; two equal menu screens would prove
  // little.
  EXPECT_NE(plain.screens[0].header.find("mode=graphics"), std::string::npos) << plain.screens[0].header;
  // Without the pause's own dumps, the output is the plain run's.
  const size_t at = paused.out.find(plain.screens[0].header, paused.out.find(plain.screens[0].header) + 1);
  // The header holds the time, and time stands still in the pause, so the same header appears
  // twice in the paused run. The search starts one character past the first find and so reaches
  // the second, which is the pause's.
  ASSERT_NE(at, std::string::npos);
  // The next header belongs to the first dump of `after`, so the text from `at` to `end` is
  // exactly what the pause printed.
  const size_t end = paused.out.find("screen t=", at + 1);
  ASSERT_NE(end, std::string::npos);
  const std::string inside = paused.out.substr(at, end - at);
  EXPECT_NE(inside.find("\nsoundOn=-1\n"), std::string::npos) << "the dumps of the pause ran";
  std::string outside = paused.out;
  outside.erase(at, inside.size());
  // This covers the time stamps too: the 5 seconds waited in the pause must not show in the last
  // screen or the sounds. A sound listed inside the pause would be missing here, since each
  // listing starts where the last one stopped.
  EXPECT_EQ(outside, plain.out);
  // Ctrl+Pause is Ctrl+Break: the game's trap beeps, and the race goes on.
  ASSERT_EQ(ctrlPause.status, 0) << ctrlPause.err;
  // The plain run must have no beep at all, or the one found in the other run would not show that
  // the key caused it. The leading line break ties the match to the start of a line.
  EXPECT_EQ(plain.out.find("\nbeep t="), std::string::npos);
  EXPECT_NE(ctrlPause.out.find("\nbeep t="), std::string::npos);
}

TEST(ScriptKeys, BadNames) {
  // f0 and f13 lie just outside the function keys, "ctrl+" has no key after its modifier, "a+b"
  // uses a key as a modifier, and "ab" is neither a name nor a single character.
  const char* names[] = {"", "foo", "f13", "f0", "ctrl+", "hyper+a", "a+b", "ctrl+foo", "ab",
                         "\xE2\x82\xAC",   // no code-page-437 code
                         "\xE2\x98\xBA"};  // the picture of code 1 is no printable key
  for (const char* name : names) {
    std::string why;
    EXPECT_FALSE(parseKeyName(name, why).has_value()) << name;
    // A refusal must also fill in the reason, since the parser's user sees nothing else of the
    // fault.
    EXPECT_FALSE(why.empty()) << name;
  }
}

TEST(ScriptParse, CommandsCommentsAndBlankLines) {
  Script script = parsed(
      "# a demo\n"
      "\n"
      "   \t\n"
      "  key enter   # go\n"
      "wait 2.5\r\n"
      "until \"Premi: 1\" 3\n"
      "until \"a \"quoted\" text\"\n"
      "screen\n"
      "attrs # comment\n"
      "pixels\n"
      "png out/shot.png\n"
      "png \"with blank.png\"\n"
      "sound\n"
      "state\n"
      "quit\n");
  const Kind kinds[] = {Kind::Key,    Kind::Wait, Kind::Until, Kind::Until, Kind::Screen, Kind::Attrs,
                        Kind::Pixels, Kind::Png,  Kind::Png,   Kind::Sound, Kind::State,  Kind::Quit};
  // The checks below use fixed positions, so a wrong count has to stop the test.
  ASSERT_EQ(script.commands.size(), std::size(kinds));
  for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(script.commands[i].kind, kinds[i]) << i;
  EXPECT_EQ(script.commands[0].line, 4);
  EXPECT_EQ(script.commands[0].key.character, 13);
  EXPECT_EQ(script.commands[1].micros, 2'500'000);
  EXPECT_EQ(script.commands[2].text, "Premi: 1");
  EXPECT_EQ(script.commands[2].micros, 3'000'000);
  // The quotes inside belong to the text; only the first and the last on the line enclose it.
  EXPECT_EQ(script.commands[3].text, "a \"quoted\" text");
  // No number follows the text, so the default limit applies.
  EXPECT_EQ(script.commands[3].micros, platform::headless::kDefaultUntilMicros);
  EXPECT_EQ(script.commands[7].text, "out/shot.png");
  // A file name may stand bare or in quotes, and in quotes it can contain a blank.
  EXPECT_EQ(script.commands[8].text, "with blank.png");
  EXPECT_EQ(script.commands.back().line, 15);
}

TEST(ScriptParse, TypeTakesTheRestOfTheLineLiterally) {
  // UTF-8 mapped to code page 437; blanks, '#' and quotes are text; a character without a code is dropped.
  Script script = parsed("type  Caff\xC3\xA8 #1 \"x\" \xE2\x82\xAC \r\ntype\n");
  std::string typed;
  for (const Command& command : script.commands) {
    EXPECT_EQ(command.kind, Kind::Key);
    EXPECT_EQ(command.line, 1);
    EXPECT_EQ(command.key.scanCode, 0);
    typed.push_back(static_cast<char>(command.key.character));
  }
  // Of the two blanks after `type`, the first separates and the second is text. The blanks on both
  // sides of the dropped character remain, which gives the two at the end; the \r is not typed.
  EXPECT_EQ(typed, " Caff\x8A #1 \"x\"  ");
}

TEST(ScriptParse, MalformedLinesGiveTheirLineNumber) {
  // `line` counts from 1 and includes blank and comment lines; `says` is a part of the message, so
  // its full wording can change.
  struct Case {
    const char* text;
    int line;
    const char* says;
  };
  // Command names, unlike key names, must be in lower case. Numbers take digits and one point
  // only, so a sign or an exponent is refused.
  const Case cases[] = {
      {"jump\n", 1, "unknown command"},
      {"screen\n\nkey\n", 3, "key name"},
      {"key foo\n", 1, "unknown key"},
      {"key a b\n", 1, "unexpected text"},
      {"# c\nwait\n", 2, "seconds"},
      {"wait -1\n", 1, "not a number"},
      {"wait 1e3\n", 1, "not a number"},
      {"wait 1.2.3\n", 1, "not a number"},
      {"wait 9999999999\n", 1, "not a number"},
      {"until\n", 1, "double quotes"},
      {"until Premi\n", 1, "double quotes"},
      {"until \"Premi\n", 1, "closing"},
      {"until \"Premi\" x\n", 1, "not a number"},
      {"until \"Premi\"5\n", 1, "blank"},
      {"until \"a\" 5 6\n", 1, "unexpected text"},
      {"png\n", 1, "file name"},
      {"png \"x.png\n", 1, "closing"},
      {"screen now\n", 1, "unexpected text"},
      {"Screen\n", 1, "unknown command"},
      {"key a\r\nkey b\r\nquit 1\r\n", 3, "unexpected text"},
  };
  for (const Case& c : cases) {
    auto result = parseScript(c.text);
    // One bad line refuses the whole script, even when good commands stand before it, as in the
    // last row.
    EXPECT_FALSE(result.script.has_value()) << c.text;
    EXPECT_EQ(result.errorLine, c.line) << c.text;
    EXPECT_NE(result.error.find(c.says), std::string::npos) << c.text << " -> " << result.error;
  }
}

TEST(ScriptParse, Seconds) {
  struct Case {
    const char* text;
    std::optional<int64_t> micros;
  };
  // At least one digit is needed, before or after the point. 0.0000015 s is 1.5 microseconds and
  // rounds to 2, while 1.4 rounds to 1. Nine whole digits are the most accepted.
  const Case cases[] = {{"0", 0},
                        {"2", 2'000'000},
                        {"0.4", 400'000},
                        {".25", 250'000},
                        {"3.", 3'000'000},
                        {"0.0000015", 2},  // rounded to the microsecond
                        {"0.0000014", 1},
                        {"999999999", 999'999'999'000'000},
                        {"", std::nullopt},
                        {".", std::nullopt},
                        {"1,5", std::nullopt},
                        {"+1", std::nullopt},
                        {"1000000000", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parseSeconds(c.text), c.micros) << c.text;
}

TEST(CommandLine, ClockValues) {
  struct Case {
    const char* text;
    std::optional<int64_t> micros;
  };
  // 7:05:09.5 is 25,509 seconds and a half, or 25,509,500,000 microseconds: one digit after the
  // point means tenths. The hour may have a single digit, but a third decimal is refused, and so
  // is a point with nothing after it, which parseSeconds accepts.
  const Case cases[] = {{"12:00:00.00", 12LL * 3600'000'000},
                        {"00:00:00.00", 0},
                        {"23:59:59.99", 86'399'990'000},
                        {"23:59:58", 86'398'000'000},
                        {"7:05:09.5", (7LL * 3600 + 5 * 60 + 9) * 1'000'000 + 500'000},
                        {"24:00:00.00", std::nullopt},
                        {"12:60:00.00", std::nullopt},
                        {"12:00:60.00", std::nullopt},
                        {"12:00:00.000", std::nullopt},
                        {"12:00", std::nullopt},
                        {"12:00:00.", std::nullopt},
                        {"-1:00:00", std::nullopt},
                        {"", std::nullopt},
                        {"noon", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(app::parseClock(c.text), c.micros) << c.text;
}

TEST(CommandLine, Options) {
  using Action = app::Options::Action;
  // The arguments are passed without the program's name in front.
  auto parse = [](std::vector<std::string> arguments) { return app::parseOptions(arguments); };

  auto window = parse({"--scale", "3", "--fullscreen", "--no-aspect"});
  ASSERT_TRUE(window.options);
  // The volume when no --volume is given.
  EXPECT_EQ(window.options->volume, 50);
  // 0 and 100 are the ends of the range; 101 and -1 are refused further down.
  for (int volume : {0, 7, 100}) {
    auto loud = parse({"--volume", std::to_string(volume)});
    ASSERT_TRUE(loud.options);
    EXPECT_EQ(loud.options->volume, volume);
  }
  EXPECT_EQ(window.options->action, Action::Window);
  EXPECT_EQ(window.options->scale, 3);
  EXPECT_TRUE(window.options->fullscreen);
  EXPECT_FALSE(window.options->aspectCorrection);

  // A value may follow an equals sign or come as the next argument; both forms are used here.
  auto headless = parse({"--headless", "--script=demo.txt", "--clock", "23:59:58.00"});
  ASSERT_TRUE(headless.options);
  EXPECT_EQ(headless.options->action, Action::Headless);
  EXPECT_EQ(headless.options->scriptPath, "demo.txt");
  EXPECT_EQ(headless.options->clockMicros, 86'398'000'000);

  auto plain = parse({"--headless"});
  ASSERT_TRUE(plain.options);
  EXPECT_FALSE(plain.options->scriptPath.has_value());
  EXPECT_EQ(plain.options->clockMicros, app::kDefaultClockMicros);

  EXPECT_EQ(parse({"--version"}).options->action, Action::Version);
  // Help wins over an action named before it.
  EXPECT_EQ(parse({"--headless", "--help"}).options->action, Action::Help);

  struct Bad {
    std::vector<std::string> arguments;
    const char* says;
  };
  // The rows cover unknown arguments, missing or bad values, options that do not fit the chosen
  // mode, and repeats. A value must be a number to its last character, so "2x" fails, and the two
  // spellings of an option count as the same one when it is given twice.
  const Bad bad[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"-h"}, "unknown option -h"},
      {{"extra"}, "unexpected argument"},
      {{"--scale"}, "needs a value"},
      {{"--scale", "0"}, "--scale"},
      {{"--scale", "2x"}, "--scale"},
      {{"--scale", "17"}, "--scale"},
      {{"--headless", "--clock", "25:00:00.00"}, "--clock"},
      {{"--headless", "--script="}, "file name"},
      {{"--headless", "--scale", "2"}, "applies to the window"},
      {{"--script", "x"}, "needs --headless"},
      {{"--fullscreen=yes"}, "takes no value"},
      {{"--volume", "101"}, "--volume"},
      {{"--volume", "-1"}, "--volume"},
      {{"--volume", "loud"}, "--volume"},
      {{"--headless", "--volume", "10"}, "applies to the window"},
      // An option given twice is refused whether or not the values agree.
      {{"--scale", "2", "--scale", "3"}, "--scale given twice"},
      {{"--scale=2", "--scale", "2"}, "--scale given twice"},
      {{"--fullscreen", "--no-aspect", "--fullscreen"}, "--fullscreen given twice"},
      {{"--headless", "--headless"}, "--headless given twice"},
      {{"--headless", "--clock", "01:00:00", "--clock=02:00:00"}, "--clock given twice"},
      {{"--headless", "--script", "a", "--script", "b"}, "--script given twice"},
  };
  for (const Bad& b : bad) {
    auto result = parse(b.arguments);
    EXPECT_FALSE(result.options.has_value()) << b.says;
    // The message must name the option or the rule at fault, not merely report a failure.
    EXPECT_NE(result.error.find(b.says), std::string::npos) << result.error;
  }
}

}  // namespace

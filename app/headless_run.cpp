/*
 * Runs the game from a script on a virtual clock in three ways: plainly, while recording, and as a
 * replay of a recording. Each way parses the script first and gives up with kExitScriptError
 * before any platform exists. It then builds the headless platform and hands it to the matching
 * runner, with hooks that tie the run's game stack to that platform. `out` is flushed before the
 * status goes back to the caller.
 */
#include "app/headless_run.h"

#include <memory>
#include <optional>

#include "app/options.h"
#include "app/run.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"

namespace app {

namespace {

std::shared_ptr<const platform::headless::Script> parse(const std::string& scriptText, std::ostream& err) {
  platform::headless::ParseResult parsed = platform::headless::parseScript(scriptText);
  if (!parsed.script) {
    err << "zelto-race: script line " << parsed.errorLine << ": " << parsed.error << '\n';
    return nullptr;
  }
  return std::make_shared<const platform::headless::Script>(std::move(*parsed.script));
}

// The script's `state` command dumps the game's state.
std::function<void(GameStack&)> dumpsStateOf(platform::headless::HeadlessPlatform& headless) {
  // Two closures, one inside the other: the outer waits for the run's stack, the inner asks the
  // game for its text at each dump, so a dump shows the state of that moment. Both hold
  // references, so the platform and the stack must be alive whenever they are called.
  return [&headless](GameStack& stack) { headless.setStateProvider([&stack] { return stack.game.stateText(); }); };
}

}  // namespace

int runHeadless(const std::string& scriptText, int64_t startOfDayMicros, std::ostream& out, std::ostream& err,
                bool clockJumps) {
  auto script = parse(scriptText, err);
  if (!script) return kExitScriptError;
  platform::headless::HeadlessPlatform headless(script, startOfDayMicros, out, err);
  headless.setClockJumps(clockJumps);
  const int status = runGame(headless, {.starting = dumpsStateOf(headless)});
  out.flush();
  return status;
}

int runHeadlessRecorded(const std::string& scriptText, int64_t startOfDayMicros, const RecordingOutput& output,
                        std::ostream& out, std::ostream& err, const volatile std::sig_atomic_t* stop) {
  auto script = parse(scriptText, err);
  if (!script) return kExitScriptError;
  platform::headless::HeadlessPlatform headless(script, startOfDayMicros, out, err);
  // The start time goes both to the platform and to the recorder, and the two must agree:
  // runHeadlessReplay starts its clock from the recording's value.
  const int status = runRecorded(headless, {.output = output, .startClockMicros = startOfDayMicros, .stop = stop},
                                 {.starting = dumpsStateOf(headless)});
  out.flush();
  return status;
}

int runHeadlessReplay(const std::string& scriptText, platform::record::Recording recording, const std::string& name,
                      std::ostream& out, std::ostream& err) {
  using platform::headless::Command;
  auto script = parse(scriptText, err);
  if (!script) return kExitScriptError;
  // Looked for before the platform is built, so a script with a key in it runs nothing at all.
  for (const Command& command : script->commands) {
    if (command.kind == Command::Kind::Key) {
      err << "zelto-race: script line " << command.line << ": a replay takes its keys from the recording\n";
      return kExitScriptError;
    }
  }
  // Reads the start time while `recording` is still whole; it is moved away below.
  platform::headless::HeadlessPlatform headless(script, recording.startClockMicros, out, err);
  const ReplayedRun replay{.name = name,
                           .report = [&err](const std::string& line) { err << line << '\n'; },
                           .followClock = [&headless](int64_t micros) { headless.followClock(micros); }};
  // The script's commands left when the recording ends run on its last screen.
  const int status = runReplayed(headless, std::move(recording), replay,
                                 {.starting = dumpsStateOf(headless), .ended = [&headless](GameStack&, int checked) {
                                    // The remaining commands come first because one of them may
                                    // still ask to quit. A script status other than 0 wins over
                                    // the replay's own result: 3 from the script and 14 from the
                                    // replay give 3, while a script that quits with 0 leaves the
                                    // 14.
                                    headless.runRemaining();
                                    const std::optional<int> scriptStatus = headless.quitRequested();
                                    return scriptStatus && *scriptStatus != 0 ? *scriptStatus : checked;
                                  }});
  out.flush();
  return status;
}

}  // namespace app

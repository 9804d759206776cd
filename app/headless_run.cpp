#include "app/headless_run.h"

#include <memory>
#include <optional>

#include "app/options.h"
#include "app/run.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"
#include "platform/record/recording_platform.h"
#include "platform/record/replay_platform.h"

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

}  // namespace

int runHeadless(const std::string& scriptText, int64_t startOfDayMicros, std::ostream& out, std::ostream& err,
                bool clockJumps) {
  auto script = parse(scriptText, err);
  if (!script) return kExitScriptError;
  platform::headless::HeadlessPlatform headless(script, startOfDayMicros, out, err);
  headless.setClockJumps(clockJumps);
  int status = runGame(headless, [&headless](game::Game& game) {
    headless.setStateProvider([&game] { return game.stateText(); });
  });
  out.flush();
  return status;
}

int runHeadlessRecorded(const std::string& scriptText, int64_t startOfDayMicros,
                        const std::function<void(std::span<const uint8_t>)>& output, std::ostream& out,
                        std::ostream& err, const volatile std::sig_atomic_t* stop) {
  auto script = parse(scriptText, err);
  if (!script) return kExitScriptError;
  platform::headless::HeadlessPlatform headless(script, startOfDayMicros, out, err);
  platform::record::RecordingPlatform recording(headless, output, ZR_VERSION, startOfDayMicros);
  recording.setStopFlag(stop);
  int status = kExitInternal;
  try {
    status = runGame(
        recording, [&headless](game::Game& game) { headless.setStateProvider([&game] { return game.stateText(); }); },
        [&recording](game::Game& game, int ended) {
          recording.finish(ended, game.stateText());
          return ended;
        });
  } catch (...) {
    recording.finish(kExitInternal, "");
    throw;
  }
  out.flush();
  return status;
}

int runHeadlessReplay(const std::string& scriptText, platform::record::Recording recording, const std::string& name,
                      std::ostream& out, std::ostream& err) {
  using platform::headless::Command;
  auto script = parse(scriptText, err);
  if (!script) return kExitScriptError;
  for (const Command& command : script->commands) {
    if (command.kind == Command::Kind::Key) {
      err << "zelto-race: script line " << command.line << ": a replay takes its keys from the recording\n";
      return kExitScriptError;
    }
  }
  platform::headless::HeadlessPlatform headless(script, recording.startClockMicros, out, err);
  platform::record::ReplayPlatform replay(headless, std::move(recording), name, [&err](const std::string& line) { err << line << '\n'; },
                                          [&headless](int64_t micros) { headless.followClock(micros); });
  int status = runGame(
      replay, [&headless](game::Game& game) { headless.setStateProvider([&game] { return game.stateText(); }); },
      [&](game::Game& game, int ended) {
        const int checked = replay.finish(ended, game.stateText());
        if (replay.stopped() || checked != ended) return checked;
        headless.runRemaining();
        const std::optional<int> scriptStatus = headless.quitRequested();
        return scriptStatus && *scriptStatus != 0 ? *scriptStatus : checked;
      });
  out.flush();
  return status;
}

}  // namespace app

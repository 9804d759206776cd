#pragma once
// Runs the game on a platform, plain, recorded or replayed: the one run path of every front end
// (the window, the headless mode, the page) and of the tests.
#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/game_stack.h"
#include "platform/platform.h"
#include "platform/record/recording_format.h"

namespace app {

// What a front end does around a run, each while the game's objects exist.
struct RunHooks {
  // Before the game starts.
  std::function<void(GameStack&)> starting = {};
  // The game has ended (by itself or a quit request) with the status given; returns the status
  // the run ends with.
  std::function<int(GameStack&, int)> ended = {};
  // Last, however the run ends (an exception too), before the objects go away.
  std::function<void(GameStack&)> leaving = {};
};

// Builds the game on `platform` and runs it until it ends or the run is ended. Returns the
// program's exit status.
int runGame(platform::Platform& platform, const RunHooks& hooks = {});

// Where a recording's bytes go as the run goes on.
using RecordingOutput = std::function<void(std::span<const uint8_t>)>;

// Runs the game on `platform` recorded: every answer the game gets goes to `output`, the end
// entry last (with kExitInternal if the run ends by an exception, which goes on). `startClockMicros`
// is the clock at start where the backend has one to tell; a set `stop` flag ends the run as a
// quit request does.
struct RecordedRun {
  RecordingOutput output = {};
  std::optional<int64_t> startClockMicros = {};
  const volatile std::sig_atomic_t* stop = nullptr;
};
int runRecorded(platform::Platform& platform, const RecordedRun& run, const RunHooks& hooks = {});

// Replays `recording` over `platform`: `name` names it in the one line given to `report` when the
// replay stops short. With `followClock` time is virtual (see ReplayPlatform); a set `stop` flag
// ends the replay as Esc does. `hooks.ended` runs only for a replay that reached the recorded end
// in agreement; the status is otherwise the replay's own.
struct ReplayedRun {
  std::string name = {};
  std::function<void(const std::string& line)> report = {};
  std::function<void(int64_t)> followClock = {};
  const volatile std::sig_atomic_t* stop = nullptr;
};
int runReplayed(platform::Platform& platform, platform::record::Recording recording, const ReplayedRun& run,
                const RunHooks& hooks = {});

}  // namespace app

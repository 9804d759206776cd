/*
 * Builds the game's objects, runs the game and turns its end into an exit status, with the hooks
 * called around it. Recorded and replayed runs take the same path: each wraps the platform and
 * replaces the `ended` hook. That way the recorder or the replay is finished while the game's
 * state can still be read, and before the caller's own hook.
 */
#include "app/run.h"

#include <utility>

#include "app/options.h"
#include "platform/record/recording_platform.h"
#include "platform/record/replay_platform.h"

namespace app {

namespace {

// Calls `leaving` however the scope is left.
class Leaving {
 public:
  Leaving(const std::function<void(GameStack&)>& leaving, GameStack& stack) : leaving_(leaving), stack_(stack) {}
  // A copy would call the hook a second time.
  Leaving(const Leaving&) = delete;
  Leaving& operator=(const Leaving&) = delete;
  ~Leaving() {
    if (leaving_) leaving_(stack_);
  }

 private:
  const std::function<void(GameStack&)>& leaving_;
  GameStack& stack_;
};

}  // namespace

int runGame(platform::Platform& platform, const RunHooks& hooks) {
  GameStack stack(platform);
  // Declared after `stack`, so destroyed before it, and ahead of `starting`, so a throw there
  // still reaches `leaving`.
  const Leaving leaving(hooks.leaving, stack);
  if (hooks.starting) hooks.starting(stack);
  int status = 0;
  try {
    stack.game.run();
  } catch (const console::ProgramEnd& end) {
    if (end.lastScreenStays) stack.host.showLastScreen();
    status = end.status;
  }
  return hooks.ended ? hooks.ended(stack, status) : status;
}

int runRecorded(platform::Platform& platform, const RecordedRun& run, const RunHooks& hooks) {
  platform::record::RecordingPlatform recorder(platform, run.output, ZR_VERSION, run.startClockMicros);
  recorder.setStopFlag(run.stop);
  RunHooks recorded = hooks;
  // Keeps a throw from `hooks.ended` from writing a second end entry.
  bool finished = false;
  recorded.ended = [&](GameStack& stack, int status) {
    recorder.finish(status, stack.game.stateText());
    finished = true;
    return hooks.ended ? hooks.ended(stack, status) : status;
  };
  try {
    return runGame(recorder, recorded);
  } catch (...) {
    // The recording still ends with an end entry: a reader sees how the run ended.
    if (!finished) recorder.finish(kExitInternal, "");
    throw;
  }
}

int runReplayed(platform::Platform& platform, platform::record::Recording recording, const ReplayedRun& run,
                const RunHooks& hooks) {
  platform::record::ReplayPlatform replay(platform, std::move(recording), run.name, run.report, run.followClock);
  replay.setStopFlag(run.stop);
  RunHooks replayed = hooks;
  replayed.ended = [&](GameStack& stack, int status) {
    const int checked = replay.finish(status, stack.game.stateText());
    // With a game status of 0 and 14 from `finish`, the caller's hook is skipped and 14 returned.
    if (replay.stopped() || checked != status || !hooks.ended) return checked;
    return hooks.ended(stack, checked);
  };
  return runGame(replay, replayed);
}

}  // namespace app

#pragma once
// The whole program in the scripted headless mode, in-process: for main and for tests.
#include <csignal>
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>

#include "app/run.h"
#include "platform/record/recording_format.h"

namespace app {

// Parses `scriptText` (a malformed line: one line on `err`, status 2, nothing runs), then runs the
// game on the headless backend from `startOfDayMicros` with dumps on `out`. Returns the exit status.
// `clockJumps` false: the virtual clock goes through every pass of every wait (the same result, slower).
int runHeadless(const std::string& scriptText, int64_t startOfDayMicros, std::ostream& out, std::ostream& err,
                bool clockJumps = true);

// The same, recorded: the recording's bytes go to `output` as the run goes on, the end entry
// last. A set `stop` flag ends the run as the end of the script would.
int runHeadlessRecorded(const std::string& scriptText, int64_t startOfDayMicros, const RecordingOutput& output,
                        std::ostream& out, std::ostream& err, const volatile std::sig_atomic_t* stop = nullptr);

// Replays `recording` on the virtual clock; the script may hold everything but keys, and its
// commands run by time; those left when the recording ends run on its last screen. `name` is
// the recording's file name for messages.
int runHeadlessReplay(const std::string& scriptText, platform::record::Recording recording, const std::string& name,
                      std::ostream& out, std::ostream& err);

}  // namespace app

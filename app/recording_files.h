#pragma once
// The files of --record and --replay as the program meets them: read whole and checked before
// the game starts, and the signals that end a recorded headless run cleanly.
#include <csignal>
#include <optional>
#include <ostream>
#include <string>

#include "platform/record/recording_format.h"

namespace app {

// Reads and checks the recording at `path`. On a fault prints one line on `err` naming it and
// where it is, and sets `status` (66 unreadable, 10-13 by the kind of fault).
std::optional<platform::record::Recording> loadRecording(const std::string& path, std::ostream& err, int& status);

// From now on a request to end the program (SIGINT, SIGTERM; on Windows the console's Ctrl+C or
// Ctrl+Break, its closing, the session's end) sets the returned flag instead of ending it.
const volatile std::sig_atomic_t* catchStopSignals();

}  // namespace app

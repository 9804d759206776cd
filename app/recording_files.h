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

// From now on SIGINT and SIGTERM set the returned flag instead of ending the process.
const volatile std::sig_atomic_t* catchStopSignals();

}  // namespace app

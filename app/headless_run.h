#pragma once
// The whole program in the scripted headless mode, in-process: for main and for tests.
#include <cstdint>
#include <ostream>
#include <string>

namespace app {

// Parses `scriptText` (a malformed line: one line on `err`, status 2, nothing runs), then runs the
// game on the headless backend from `startOfDayMicros` with dumps on `out`. Returns the exit status.
int runHeadless(const std::string& scriptText, int64_t startOfDayMicros, std::ostream& out, std::ostream& err);

}  // namespace app

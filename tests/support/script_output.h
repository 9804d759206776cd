#pragma once
// Runs a headless script in-process and splits its output into the screens it dumped.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "tests/support/screen_text.h"

namespace testing_support {

struct ScreenDump {
  std::string header;             // "screen t=... mode=... width=... cursor=R,C"
  std::vector<std::string> rows;  // 25 rows of UTF-8 text
  // The row without its trailing blanks.
  std::string trimmed(int row) const { return testing_support::trimmed(rows.at(static_cast<size_t>(row - 1))); }
};

struct ScriptRun {
  int status = -1;
  std::string out, err;
  std::vector<ScreenDump> screens;
};

inline std::string readSourceFile(const std::string& relativePath) {
  std::ifstream in(std::string(ZR_SOURCE_ROOT "/") + relativePath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline ScriptRun runScript(const std::string& script, int64_t startOfDayMicros = 12LL * 3600 * 1000000) {
  ScriptRun run;
  std::ostringstream out, err;
  run.status = app::runHeadless(script, startOfDayMicros, out, err);
  run.out = out.str();
  run.err = err.str();
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("screen t=", 0) != 0) continue;
    ScreenDump dump;
    dump.header = line;
    for (int r = 0; r < 25 && std::getline(lines, line); ++r) dump.rows.push_back(line);
    run.screens.push_back(dump);
  }
  return run;
}

}  // namespace testing_support

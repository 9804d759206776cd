// Every example script recorded and replayed: the recorded run is the same as the plain one, and
// the replay, with the script's keys turned into waits of the same length, dumps the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/options.h"
#include "platform/headless/script.h"
#include "platform/record/recording_format.h"
#include "tests/support/script_output.h"

namespace {

using platform::headless::Command;

// The script with every `key` and `type` line replaced by a wait of the time its keys take.
std::string keysAsWaits(const std::string& script) {
  std::istringstream lines(script);
  std::string line, result;
  while (std::getline(lines, line)) {
    // Each line is parsed on its own, so the keys counted below belong to that line alone and its
    // wait replaces exactly its own time.
    auto parsed = platform::headless::parseScript(line);
    size_t keys = 0;
    // A line that does not parse or holds no command passes through unchanged, as does one where
    // any command is not a key.
    bool onlyKeys = parsed.script && !parsed.script->commands.empty();
    if (onlyKeys) {
      for (const Command& command : parsed.script->commands) {
        onlyKeys = onlyKeys && command.kind == Command::Kind::Key;
        ++keys;
      }
    }
    if (onlyKeys) {
      const int64_t micros = static_cast<int64_t>(keys) * platform::headless::kKeyIntervalMicros;
      // Adding 1'000'000 and dropping the leading 1 keeps the zeros of the fraction: 1'050'000
      // microseconds give "1." and "1050000" without its first digit, so "wait 1.050000".
      line = "wait " + std::to_string(micros / 1'000'000) + "." + std::to_string(1'000'000 + micros % 1'000'000).substr(1);
    }
    result += line + "\n";
  }
  return result;
}

std::vector<std::filesystem::path> exampleScripts() {
  std::vector<std::filesystem::path> scripts;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZR_SOURCE_ROOT) / "examples"))
    if (entry.path().extension() == ".zr") scripts.push_back(entry.path());
  // Directory iteration has no specified order; sorting makes the scripts run in the same order
  // everywhere.
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

TEST(ReplayExamples, EveryExampleRecordedAndReplayedDumpsTheSame) {
  const auto scripts = exampleScripts();
  // Without a minimum, an empty examples directory would let the loop pass with nothing checked.
  ASSERT_GE(scripts.size(), 5u);
  for (const auto& path : scripts) {
    SCOPED_TRACE(path.filename().string());
    const std::string script = testing_support::readSourceFile("examples/" + path.filename().string());
    const auto plain = testing_support::runScript(script);

    std::vector<uint8_t> file;
    std::ostringstream recordedOut, recordedErr;
    const int recordedStatus = app::runHeadlessRecorded(
        script, app::kDefaultClockMicros, [&file](std::span<const uint8_t> bytes) { file.insert(file.end(), bytes.begin(), bytes.end()); },
        recordedOut, recordedErr);
    EXPECT_EQ(recordedStatus, plain.status);
    EXPECT_EQ(recordedOut.str(), plain.out) << "recording changed the run";
    EXPECT_EQ(recordedErr.str(), plain.err);
    EXPECT_LT(file.size(), 8192u) << "a recording of a few KB";

    auto read = platform::record::readRecording(file);
    // Fatal, because the recording is dereferenced and moved out below.
    ASSERT_TRUE(read.recording) << read.message;
    std::ostringstream replayOut, replayErr;
    // The keys must come from the recording, since the script passed here has only waits in their
    // place; those keep its remaining commands at their original times.
    const int replayStatus =
        app::runHeadlessReplay(keysAsWaits(script), std::move(*read.recording), "example", replayOut, replayErr);
    EXPECT_EQ(replayStatus, plain.status) << replayErr.str();
    EXPECT_EQ(replayErr.str(), plain.err);
    // Two empty dumps would also compare equal, so the output has to hold something.
    EXPECT_FALSE(replayOut.str().empty());
    EXPECT_EQ(replayOut.str(), plain.out);
  }
}

}  // namespace

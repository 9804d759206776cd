/*
 * Turns a recording's path into a checked recording, or into one line on `err` and an exit status,
 * and gives a request to end the program a flag to set.
 */
#include "app/recording_files.h"

#include <span>

#include "app/options.h"
#include "app/whole_file.h"
#include "platform/record/replay_platform.h"
#include "platform/shared/system/system.h"

namespace app {

namespace {

// Written from the stop handler, so it has the type a signal handler may set; nothing here clears
// it again.
volatile std::sig_atomic_t stopSignalled = 0;

void onStopRequest() { stopSignalled = 1; }

// Renumbering an exit status stops the build here instead of breaking the documented 10 to 13.
static_assert(kExitRecordingForeign == 10 && kExitRecordingTooNew == 11 && kExitRecordingTruncated == 12 &&
              kExitRecordingCorrupted == 13 && kExitReplayDiverged == platform::record::kExitDiverged);

}  // namespace

std::optional<platform::record::Recording> loadRecording(const std::string& path, std::ostream& err, int& status) {
  std::string bytes, why;
  if (!readWholeFile(path, bytes, why)) {
    err << "zelto-race: cannot read recording " << path << ": " << why << '\n';
    status = kExitNoInput;
    return std::nullopt;
  }
  platform::record::ReadResult read = platform::record::readRecording(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (!read.recording) {
    err << "zelto-race: recording " << path << ": " << read.message << '\n';
    status = platform::record::exitStatusFor(read.error);
    return std::nullopt;
  }
  status = kExitOk;
  // `recording` is a member, so without the move the return would copy the whole recording.
  return std::move(read.recording);
}

const volatile std::sig_atomic_t* catchStopSignals() {
  platform::system::catchStopRequests(onStopRequest);
  return &stopSignalled;
}

}  // namespace app

#include "app/recording_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/options.h"
#include "platform/record/replay_platform.h"

namespace app {

namespace {

volatile std::sig_atomic_t stopSignalled = 0;

void onStopSignal(int) { stopSignalled = 1; }

static_assert(kExitRecordingForeign == 10 && kExitRecordingTooNew == 11 && kExitRecordingTruncated == 12 &&
              kExitRecordingCorrupted == 13 && kExitReplayDiverged == platform::record::kExitDiverged);

}  // namespace

std::optional<platform::record::Recording> loadRecording(const std::string& path, std::ostream& err, int& status) {
  auto cannotRead = [&](const std::string& why) {
    err << "zelto-race: cannot read recording " << path << ": " << why << '\n';
    status = kExitNoInput;
    return std::nullopt;
  };
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return cannotRead(std::strerror(EISDIR));
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return cannotRead(std::strerror(errno ? errno : ENOENT));
  std::vector<uint8_t> bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception& failure) {
    return cannotRead(failure.what());
  }
  if (in.bad()) return cannotRead(std::strerror(errno ? errno : EIO));
  platform::record::ReadResult read = platform::record::readRecording(bytes);
  if (!read.recording) {
    err << "zelto-race: recording " << path << ": " << read.message << '\n';
    status = platform::record::exitStatusFor(read.error);
    return std::nullopt;
  }
  status = kExitOk;
  return std::move(read.recording);
}

const volatile std::sig_atomic_t* catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  return &stopSignalled;
}

}  // namespace app

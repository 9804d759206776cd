/*
 * Collects bytes in a temporary file and gives it the final name at the end. The calls run open,
 * then write as often as needed, then finish. Between a successful open and finish file_ is set,
 * and the destructor takes a file still set as abandoned and removes it. The first write error is
 * kept in writeErrno_, stops later writes and makes finish fail.
 */
#include "platform/record/recording_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/shared/file/write_beside.h"

namespace platform::record {

RecordingFile::~RecordingFile() {
  if (file_) {
    std::fclose(file_);
    std::remove(temporary_.c_str());
  }
}

bool RecordingFile::open(const std::string& path, std::string& error) {
  path_ = path;
  file_ = platform::shared::openBeside(path, temporary_, error);
  return file_ != nullptr;
}

void RecordingFile::write(std::span<const uint8_t> bytes) {
  if (!file_ || writeErrno_ != 0 || bytes.empty()) return;
  // Flushed at once: a run that is killed leaves every chunk so far in the temporary file.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0)
    writeErrno_ = errno ? errno : EIO;
}

bool RecordingFile::finish(std::string& error) {
  if (!file_) {
    error = "the recording " + path_ + " was never opened";
    return false;
  }
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  // A close error counts only if no write failed before, so the first cause is reported. EIO
  // replaces an errno of 0, because 0 means no error here.
  if (writeErrno_ == 0 && !closed) writeErrno_ = errno ? errno : EIO;
  if (writeErrno_ != 0) {
    error = "cannot write " + temporary_ + ": " + std::strerror(writeErrno_);
    std::remove(temporary_.c_str());
    return false;
  }
  return platform::shared::renameIntoPlace(temporary_, path_, error);
}

}  // namespace platform::record

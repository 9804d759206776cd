#include "platform/record/recording_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::record {

namespace {

// A new file next to `path` that no one else has opened; the umask applies as for any file.
int createTemporary(const std::string& path, std::string& temporary) {
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = directory + "." + name + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

RecordingFile::~RecordingFile() {
  if (file_) {
    std::fclose(file_);
    ::unlink(temporary_.c_str());
  }
}

bool RecordingFile::open(const std::string& path, std::string& error) {
  path_ = path;
  const int fd = createTemporary(path, temporary_);
  if (fd < 0) {
    error = "cannot create a file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    error = "cannot write " + temporary_ + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(temporary_.c_str());
    return false;
  }
  return true;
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
  if (writeErrno_ == 0 && !closed) writeErrno_ = errno ? errno : EIO;
  if (writeErrno_ != 0) {
    error = "cannot write " + temporary_ + ": " + std::strerror(writeErrno_);
    ::unlink(temporary_.c_str());
    return false;
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error = "cannot rename " + temporary_ + " to " + path_ + ": " + std::strerror(errno);
    ::unlink(temporary_.c_str());
    return false;
  }
  return true;
}

}  // namespace platform::record

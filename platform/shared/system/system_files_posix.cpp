/*
 * Creates new files and names the process through POSIX calls.
 */
#include <fcntl.h>
#include <unistd.h>

#include "platform/shared/system/system.h"

namespace platform::system {

std::FILE* createNewFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  // The file exists by now: left there, it would keep the name taken.
  if (!file) {
    ::close(fd);
    ::unlink(path.c_str());
  }
  return file;
}

long processId() { return static_cast<long>(::getpid()); }

}  // namespace platform::system

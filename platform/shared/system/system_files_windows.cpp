/*
 * Creates new files and names the process through the Windows C runtime.
 */
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include "platform/shared/system/system.h"

namespace platform::system {

std::FILE* createNewFile(const std::string& path) {
  const std::filesystem::path name = nativePath(path);
  // O_EXCL makes an existing name fail; the wide call takes names outside the ANSI code page.
  const int fd = ::_wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = ::_fdopen(fd, "wb");
  if (!file) {
    ::_close(fd);
    ::_wunlink(name.c_str());
  }
  return file;
}

long processId() { return static_cast<long>(::_getpid()); }

}  // namespace platform::system

// PNG files written beside the target under a temporary name and renamed into place, so a reader
// never sees half a file and a failure leaves nothing behind.
#include "platform/shared/png/png_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace picture {

namespace {

// Creates a new file next to `path` that no one else has opened; the umask applies as for any file.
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

bool writePng(const std::string& path, const Image& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    error = "image of " + std::to_string(image.width) + " x " + std::to_string(image.height) + " with " +
            std::to_string(image.pixels.size()) + " pixels";
    return false;
  }
  std::string temporary;
  const int fd = createTemporary(path, temporary);
  if (fd < 0) {
    error = "cannot create a file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    error = "cannot write " + temporary + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  std::string encodeError;
  #if ZR_HAVE_LIBPNG
  const bool encoded = encodePngLibpng(file, image, encodeError);
#else
  const bool encoded = encodePngStored(file, image, encodeError);
#endif
  const bool flushed = encoded && std::fflush(file) == 0;
  const int flushErrno = errno;
  const bool closed = std::fclose(file) == 0;
  const int closeErrno = errno;
  if (!encoded || !flushed || !closed) {
    if (!encoded) error = "cannot encode " + path + ": " + encodeError;
    else error = "cannot write " + temporary + ": " + std::strerror(!flushed ? flushErrno : closeErrno);
    ::unlink(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace picture

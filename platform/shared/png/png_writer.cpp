// PNG files written beside the target under a temporary name and renamed into place, so a reader
// never sees half a file and a failure leaves nothing behind.
#include "platform/shared/png/png_writer.h"

#include <cerrno>
#include <cstring>

#include "platform/shared/file/write_beside.h"

namespace picture {

bool writePng(const std::string& path, const Image& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    error = "image of " + std::to_string(image.width) + " x " + std::to_string(image.height) + " with " +
            std::to_string(image.pixels.size()) + " pixels";
    return false;
  }
  std::string temporary;
  std::FILE* file = platform::shared::openBeside(path, temporary, error);
  if (!file) return false;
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
    std::remove(temporary.c_str());
    return false;
  }
  return platform::shared::renameIntoPlace(temporary, path, error);
}

}  // namespace picture

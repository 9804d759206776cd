// PNG files through libpng: 8-bit RGB, written beside the target under a temporary name and renamed
// into place, so a reader never sees half a file and a failure leaves nothing behind.
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/picture/picture.h"

namespace picture {

namespace {

// Shared between encode and the libpng error callback: where to jump back to, and what went wrong.
// It lives in writePng, so the message can still be read after encode has returned.
struct PngFailure {
  std::jmp_buf jump;
  char message[256] = {};
};

// libpng requires that this callback does not return. The message is copied before the jump, cut
// to 255 characters if need be.
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Kept free of objects with destructors: libpng reports errors by a long jump back into here.
bool encode(std::FILE* file, const Image& image, PngFailure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
  if (!png) {
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 when it is first passed and 1 when onPngError jumps back, so a failure in the
  // calls below lands in this branch and frees both structures. They are created before the jump
  // point and not reassigned by the writes, so their pointers still hold after a jump.
  if (!info || setjmp(failure.jump)) {
    if (!info) std::snprintf(failure.message, sizeof failure.message, "out of memory");
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    // libpng reads width * 3 bytes from here, so Rgb has to be exactly three bytes without
    // padding, in the order red, green, blue.
    const Rgb* row = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
    png_write_row(png, reinterpret_cast<png_const_bytep>(row));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Creates a new file next to `path` that no one else has opened; the umask applies as for any file.
int createTemporary(const std::string& path, std::string& temporary) {
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For "out/a.png" in process 42 the first try is "out/.a.png.tmp-42-0". Staying in the
    // target's directory keeps both names on one file system, which rename needs.
    temporary = directory + "." + name + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another number; other errors go back at once with errno
    // set for the caller's message.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

bool writePng(const std::string& path, const Image& image, std::string& error) {
  // encode finds its rows from width and height alone, so a shorter pixel buffer would be read
  // past its end. The sign is tested first because a negative size would turn into a huge one in
  // the cast.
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
  PngFailure failure;
  const bool encoded = encode(file, image, failure);
  const bool flushed = encoded && std::fflush(file) == 0;
  // Saved at once, since fclose below may overwrite errno. The close runs even after a failure, to
  // release the file, and may itself be the first to report a failed write.
  const int flushErrno = errno;
  const bool closed = std::fclose(file) == 0;
  const int closeErrno = errno;
  if (!encoded || !flushed || !closed) {
    if (!encoded) error = "cannot encode " + path + ": " + failure.message;
    else error = "cannot write " + temporary + ": " + std::strerror(!flushed ? flushErrno : closeErrno);
    ::unlink(temporary.c_str());
    return false;
  }
  // Done only after a successful close. An existing file at the path is replaced in one step.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace picture

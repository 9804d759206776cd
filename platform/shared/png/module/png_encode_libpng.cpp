// zelto-race-png (.so, .dll): the PNG encoder through libpng (compressed), in a shared object of its own
// that the program loads at the first PNG it writes (png_encode_module.cpp), so that a run that
// writes none loads neither libpng nor zlib.
#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include "platform/shared/module/module_export.h"
#include "platform/shared/picture/picture.h"

namespace picture {

namespace {

struct PngFailure {
  std::jmp_buf jump;
  char message[256] = {};
};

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
    const Rgb* row = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
    png_write_row(png, reinterpret_cast<png_const_bytep>(row));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

}  // namespace picture

extern "C" {

// The program and its parts must come from the same build.
ZR_MODULE_EXPORT const char* zelto_race_module_build() { return ZR_MODULE_BUILD; }

// Encodes `image` into `file`; on failure false, with the reason in `error` (`size` bytes, ended
// by a zero).
ZR_MODULE_EXPORT bool zelto_race_encode_png(std::FILE* file, const picture::Image* image,
                                                                  char* error, size_t size) {
  picture::PngFailure failure;
  if (picture::encode(file, *image, failure)) return true;
  std::snprintf(error, size, "%s", failure.message);
  return false;
}
}

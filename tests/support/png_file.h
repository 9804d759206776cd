#pragma once
// PNG files read back into images, for the tests that compare pictures.
#include <png.h>

#include <optional>
#include <string>

#include "platform/shared/picture/picture.h"

namespace testing_support {

// Reads `path` as 8-bit RGB; nothing when it is not a PNG file libpng can read.
inline std::optional<picture::Image> readPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  png.format = PNG_FORMAT_RGB;
  picture::Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.assign(static_cast<size_t>(png.width) * png.height, {});
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

}  // namespace testing_support

#include "platform/sdl/private/screenshot.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/shared/picture/picture.h"
#include "platform/shared/png/png_writer.h"

namespace platform::sdl {

std::string screenshotPath(const char* picturesFolder, const std::tm& when,
                           const std::function<bool(const std::string&)>& exists) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                when.tm_hour, when.tm_min, when.tm_sec);
  std::string folder = picturesFolder != nullptr ? picturesFolder : "";
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string stem = folder + "zelto-race-" + stamp;
  std::string path = stem + ".png";
  for (int number = 2; exists(path); ++number) path = stem + "-" + std::to_string(number) + ".png";
  return path;
}

std::string saveScreenshot(const Frame& frame, std::string& error) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  const std::string path = screenshotPath(std::getenv("XDG_PICTURES_DIR"), local, [](const std::string& name) {
    std::error_code ignored;
    return std::filesystem::exists(name, ignored);
  });
  picture::Image image;
  picture::compose(frame, true, true, image);
  if (!picture::writePng(path, image, error)) return "";
  return path;
}

}  // namespace platform::sdl

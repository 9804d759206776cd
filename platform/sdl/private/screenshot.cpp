/*
 * Builds a free file name from the local time and an existence check passed in by the caller, then
 * composes the frame into an image and writes it there as a PNG.
 */
#include "platform/sdl/private/screenshot.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/shared/picture/picture.h"
#include "platform/shared/png/png_writer.h"
#include "platform/shared/system/system.h"

namespace platform::sdl {

std::string screenshotPath(const char* picturesFolder, const std::tm& when,
                           const std::function<bool(const std::string&)>& exists) {
  char stamp[32];
  // tm_year counts from 1900 and tm_mon from 0: 124, 2, 5 at 14:07:09 gives 20240305-140709.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                when.tm_hour, when.tm_min, when.tm_sec);
  std::string folder = picturesFolder != nullptr ? picturesFolder : "";
  // A folder that ends in a separator (or is a root) takes none more.
  if (system::nativePath(folder).has_filename()) folder += '/';
  const std::string stem = folder + "zelto-race-" + stamp;
  std::string path = stem + ".png";
  // With stem.png and stem-2.png taken, this settles on stem-3.png; only a false from exists ends
  // the search.
  for (int number = 2; exists(path); ++number) path = stem + "-" + std::to_string(number) + ".png";
  return path;
}

std::string saveScreenshot(const Frame& frame, std::string& error) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  const std::string folder = system::picturesFolder();
  const std::string path = screenshotPath(folder.c_str(), system::localTime(now), [](const std::string& name) {
    std::error_code ignored;
    // With an error_code, a failed check returns false instead of throwing, so the name counts as
    // free.
    return std::filesystem::exists(system::nativePath(name), ignored);
  });
  picture::Image image;
  picture::compose(frame, true, true, image);
  if (!picture::writePng(path, image, error)) return "";
  return path;
}

}  // namespace platform::sdl

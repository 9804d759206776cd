#include "platform/shared/file/write_beside.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/shared/system/system.h"

namespace platform::shared {

namespace {

std::FILE* createTemporary(const std::string& path, std::string& temporary) {
  // The name follows the last separator of the system ('/', and '\' too on Windows).
  const std::string name = system::utf8Path(system::nativePath(path).filename());
  const std::string prefix = path.substr(0, path.size() - name.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = prefix + "." + name + ".tmp-" + std::to_string(system::processId()) + "-" + std::to_string(attempt);
    std::FILE* file = system::createNewFile(temporary);
    if (file || errno != EEXIST) return file;
  }
  errno = EEXIST;
  return nullptr;
}

}  // namespace

std::FILE* openBeside(const std::string& path, std::string& temporary, std::string& error) {
  std::FILE* file = createTemporary(path, temporary);
  if (!file) error = "cannot create a file beside " + path + ": " + std::strerror(errno);
  return file;
}

bool renameIntoPlace(const std::string& temporary, const std::string& path, std::string& error) {
  // Replaces a file already at `path` on every system (C's rename does not on Windows).
  std::error_code failure;
  std::filesystem::rename(system::nativePath(temporary), system::nativePath(path), failure);
  if (!failure) return true;
  error = "cannot rename " + temporary + " to " + path + ": " + failure.message();
  std::filesystem::remove(system::nativePath(temporary), failure);
  return false;
}

}  // namespace platform::shared

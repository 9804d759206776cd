#include "app/whole_file.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace app {

bool readWholeFile(const std::string& path, std::string& bytes, std::string& why) {
  // A folder opens as a stream that reads nothing; it is named as what it is.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    why = std::strerror(EISDIR);
    return false;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = std::strerror(errno ? errno : ENOENT);
    return false;
  }
  std::ostringstream buffer;
  try {
    buffer << in.rdbuf();
  } catch (const std::exception& failure) {
    why = failure.what();
    return false;
  }
  if (in.bad()) {
    why = std::strerror(errno ? errno : EIO);
    return false;
  }
  bytes = std::move(buffer).str();
  return true;
}

}  // namespace app

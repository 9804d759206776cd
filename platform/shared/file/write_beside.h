#pragma once
// Files written beside their target under a temporary name and renamed into place when complete,
// so a reader never sees half a file and a failure leaves nothing behind.
#include <cstdio>
#include <string>

namespace platform::shared {

// Opens a new file for writing beside `path` that no one else has opened (the umask applies as for
// any file) and names it in `temporary`. Null, with `error` set, when it cannot.
std::FILE* openBeside(const std::string& path, std::string& temporary, std::string& error);

// Renames the finished (closed) `temporary` onto `path`; removes it and sets `error` when it cannot.
bool renameIntoPlace(const std::string& temporary, const std::string& path, std::string& error);

}  // namespace platform::shared

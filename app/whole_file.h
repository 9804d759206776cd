#pragma once
// Reading a file of the command line (a script, a recording) whole, with the reason it failed.
#include <string>

namespace app {

// Reads all of the file at `path` into `bytes`. On a failure returns false with the reason in `why`.
bool readWholeFile(const std::string& path, std::string& bytes, std::string& why);

}  // namespace app

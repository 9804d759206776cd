/*
 * Looks for a part's shared object in up to three places, checks that its build string equals the
 * program's, and looks up one function in it. openProgramModule does the search and the check, and
 * openProgramEntry turns its result into a function pointer or a message for the caller. On
 * success the handle is dropped without being closed, which keeps the returned pointer valid.
 */
#include "platform/shared/module/program_module.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/shared/system/system.h"

namespace platform::shared {

namespace {

struct ProgramModule {
  void* handle = nullptr;
  bool otherBuild = false;  // a file of that name was there, from another build of the program
  std::string why;          // without a handle: why the part does not load, or where it was looked for
};

bool exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(system::nativePath(path), error);
}

ProgramModule openProgramModule(const std::string& fileName) {
  std::vector<std::string> candidates;
  if (const std::string here = system::programDirectory(); !here.empty()) {
    candidates.push_back(here + "/" + fileName);
    candidates.push_back(here + "/" ZR_MODULE_FROM_BINDIR "/" + fileName);
  }
  candidates.push_back(std::string(ZR_MODULE_DIR) + "/" + fileName);
  ProgramModule module;
  for (const std::string& path : candidates) {
    std::string error;
    module.handle = system::openLibrary(path, error);
    if (module.handle) break;
    // A file that is there but does not load ends the search: its own error replaces the list of
    // misses, and later places are not tried.
    if (exists(path)) {
      module.why = error;
      return module;
    }
    // After two misses this reads "not found: A nor B".
    module.why += (module.why.empty() ? "not found: " : " nor ") + path;
  }
  if (!module.handle) return module;
  using Build = const char* (*)();
  const auto build = reinterpret_cast<Build>(system::librarySymbol(module.handle, "zelto_race_module_build"));
  // A library without the build function counts as another build too.
  if (!build || std::strcmp(build(), ZR_MODULE_BUILD) != 0) {
    system::closeLibrary(module.handle);
    module.handle = nullptr;
    module.otherBuild = true;
  }
  return module;
}

}  // namespace

void* openProgramEntry(const char* partFile, const char* entry, const char* partName, std::string& why) {
  const std::string fileName = std::string(partFile) + ZR_MODULE_SUFFIX;
  const ProgramModule module = openProgramModule(fileName);
  void* function = module.handle ? system::librarySymbol(module.handle, entry) : nullptr;
  if (function) return function;
  // With a handle, what failed is the lookup of `entry`, which is reported as another build.
  if (!module.handle && !module.otherBuild) {
    why = std::string("the ") + partName + " part is missing (" + module.why + ")";
  } else {
    why = std::string("the ") + partName + " part does not belong to this program (" + fileName + " of another build)";
  }
  return nullptr;
}

}  // namespace platform::shared

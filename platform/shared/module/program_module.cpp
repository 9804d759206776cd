#include "platform/shared/module/program_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace platform::shared {

namespace {

// The directory of the running program.
std::string programDirectory() {
  std::vector<char> path(PATH_MAX + 1, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), PATH_MAX);
  if (length <= 0) return {};
  std::string directory(path.data(), static_cast<size_t>(length));
  return directory.substr(0, directory.rfind('/'));
}

struct ProgramModule {
  void* handle = nullptr;
  bool otherBuild = false;  // a file of that name was there, from another build of the program
  std::string why;          // without a handle: why the part does not load, or where it was looked for
};

ProgramModule openProgramModule(const char* fileName) {
  std::vector<std::string> candidates;
  if (const std::string here = programDirectory(); !here.empty()) {
    candidates.push_back(here + "/" + fileName);
    candidates.push_back(here + "/" ZR_MODULE_FROM_BINDIR "/" + fileName);
  }
  candidates.push_back(std::string(ZR_MODULE_DIR) + "/" + fileName);
  ProgramModule module;
  for (const std::string& path : candidates) {
    module.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module.handle) break;
    const char* error = dlerror();
    if (access(path.c_str(), F_OK) == 0) {
      module.why = error ? error : path;
      return module;
    }
    module.why += (module.why.empty() ? "not found: " : " nor ") + path;
  }
  if (!module.handle) return module;
  using Build = const char* (*)();
  const auto build = reinterpret_cast<Build>(dlsym(module.handle, "zelto_race_module_build"));
  if (!build || std::strcmp(build(), ZR_MODULE_BUILD) != 0) {
    dlclose(module.handle);
    module.handle = nullptr;
    module.otherBuild = true;
  }
  return module;
}

}  // namespace

void* openProgramEntry(const char* fileName, const char* entry, const char* partName, std::string& why) {
  const ProgramModule module = openProgramModule(fileName);
  void* function = module.handle ? dlsym(module.handle, entry) : nullptr;
  if (function) return function;
  if (!module.handle && !module.otherBuild) {
    why = std::string("the ") + partName + " part is missing (" + module.why + ")";
  } else {
    why = std::string("the ") + partName + " part does not belong to this program (" + fileName + " of another build)";
  }
  return nullptr;
}

}  // namespace platform::shared

// Built only where the program has a window (not in the WebAssembly build).
#if ZR_HAS_WINDOW
#include "app/window_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace app {

namespace {

constexpr const char* kModuleName = "zelto-race-window.so";

// The directory of the running program.
std::string programDirectory() {
  std::vector<char> path(PATH_MAX + 1, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), PATH_MAX);
  if (length <= 0) return {};
  std::string directory(path.data(), static_cast<size_t>(length));
  return directory.substr(0, directory.rfind('/'));
}

}  // namespace

std::unique_ptr<platform::Platform> openWindow(const platform::sdl::WindowOptions& options, const picture::Image* icon) {
  // Beside the program first (a build tree), then where the install rules put it, seen from the
  // program's place and as installed.
  std::vector<std::string> candidates;
  if (const std::string here = programDirectory(); !here.empty()) {
    candidates.push_back(here + "/" + kModuleName);
    candidates.push_back(here + "/" ZR_WINDOW_MODULE_FROM_BINDIR "/" + kModuleName);
  }
  candidates.push_back(std::string(ZR_WINDOW_MODULE_DIR) + "/" + kModuleName);
  void* module = nullptr;
  std::string why;  // why a window part that is there does not load, or where it was looked for
  for (const std::string& path : candidates) {
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module) break;
    const char* error = dlerror();
    if (access(path.c_str(), F_OK) == 0) {
      why = error ? error : path;
      break;
    }
    why += (why.empty() ? "not found: " : " nor ") + path;
  }
  if (!module) {
    std::cerr << "zelto-race: the window part is missing (" << why << "); reinstall the game, or run it with --headless\n";
    return nullptr;
  }
  using Build = const char* (*)();
  using Open = platform::Platform* (*)(const platform::sdl::WindowOptions*, const picture::Image*);
  const auto build = reinterpret_cast<Build>(dlsym(module, "zelto_race_window_build"));
  const auto open = reinterpret_cast<Open>(dlsym(module, "zelto_race_open_window"));
  if (!build || !open || std::strcmp(build(), ZR_WINDOW_BUILD) != 0) {
    std::cerr << "zelto-race: the window part does not belong to this program (" << kModuleName
              << " of another build); reinstall the game, or run it with --headless\n";
    return nullptr;
  }
  // The module stays loaded to the end of the process: the window's code runs until then.
  return std::unique_ptr<platform::Platform>(open(&options, icon));
}

}  // namespace app
#endif

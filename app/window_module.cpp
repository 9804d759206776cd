// Built only where the program has a window (not in the WebAssembly build).
#if ZR_HAS_WINDOW
#include "app/window_module.h"

#include <dlfcn.h>

#include <iostream>

#include "platform/shared/module/program_module.h"

namespace app {

namespace {

constexpr const char* kModuleName = "zelto-race-window.so";

}  // namespace

std::unique_ptr<platform::Platform> openWindow(const platform::sdl::WindowOptions& options, const picture::Image* icon) {
  const platform::shared::ProgramModule module = platform::shared::openProgramModule(kModuleName);
  if (!module.handle && !module.otherBuild) {
    std::cerr << "zelto-race: the window part is missing (" << module.why
              << "); reinstall the game, or run it with --headless\n";
    return nullptr;
  }
  using Open = platform::Platform* (*)(const platform::sdl::WindowOptions*, const picture::Image*);
  const auto open = module.handle ? reinterpret_cast<Open>(dlsym(module.handle, "zelto_race_open_window")) : nullptr;
  if (!open) {
    std::cerr << "zelto-race: the window part does not belong to this program (" << kModuleName
              << " of another build); reinstall the game, or run it with --headless\n";
    return nullptr;
  }
  // The module stays loaded to the end of the process: the window's code runs until then.
  return std::unique_ptr<platform::Platform>(open(&options, icon));
}

}  // namespace app
#endif

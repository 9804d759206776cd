// Built only where the program has a terminal front end (not in the WebAssembly build).
#if ZR_HAS_TERMINAL
#include "app/terminal_loader.h"

#include <iostream>

#include "platform/shared/module/program_module.h"

namespace app {

std::unique_ptr<platform::Platform> openTerminal(const platform::terminal::TerminalOptions& options) {
  using Open = platform::Platform* (*)(const platform::terminal::TerminalOptions*);
  std::string why;
  const auto open = reinterpret_cast<Open>(
      platform::shared::openProgramEntry("zelto-race-terminal", "zelto_race_open_terminal", "terminal", why));
  if (!open) {
    std::cerr << "zelto-race: " << why << "; reinstall the game, or run it with --headless\n";
    return nullptr;
  }
  return std::unique_ptr<platform::Platform>(open(&options));
}

}  // namespace app
#endif

#pragma once
// The terminal, from its shared object zelto-race-terminal.so: loaded only for --terminal, so that
// other runs load neither libtermkey nor chafa.
#include <memory>

#include "platform/platform.h"
#include "platform/terminal/terminal_platform.h"

namespace app {

// Loads the terminal part (beside the program, then where it is installed) and takes the terminal.
// Without the terminal part, or when the terminal cannot be set up, one line on standard error
// and nullptr.
std::unique_ptr<platform::Platform> openTerminal(const platform::terminal::TerminalOptions& options);

}  // namespace app

// The entry of zelto-race-terminal.so: the terminal backend as a shared object of its own, which
// the program loads only for --terminal, so that other runs load neither libtermkey nor chafa.
#include "platform/terminal/terminal_platform.h"

extern "C" {

// The program and its parts must come from the same build.
__attribute__((visibility("default"))) const char* zelto_race_module_build() { return ZR_MODULE_BUILD; }

// openTerminal, owned by the caller (nullptr when the terminal cannot be set up, with the reason
// on standard error).
__attribute__((visibility("default"))) platform::Platform* zelto_race_open_terminal(
    const platform::terminal::TerminalOptions* options) {
  return platform::terminal::openTerminal(*options).release();
}
}

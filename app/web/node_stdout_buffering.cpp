// The headless mode under node: standard output fully buffered when it is not a terminal, as the
// native program's C library has it. Emscripten's C library takes every standard output for a
// terminal and buffers it by the line, which costs node two writes a line; the headless mode
// flushes after each script command all the same.
#include <emscripten.h>

#include <cstdio>

namespace {

EM_JS(int, zr_node_stdout_is_terminal, (), { return require('tty').isatty(1) ? 1 : 0; });

const bool buffered = [] {
  if (zr_node_stdout_is_terminal()) return false;
  return std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ) == 0;
}();

}  // namespace

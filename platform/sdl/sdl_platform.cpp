// Placeholder until the window backend is written.
#include "platform/sdl/sdl_platform.h"

#include <cstdio>

namespace platform::sdl {
std::unique_ptr<Platform> openWindow(const WindowOptions&) {
  std::fputs("zelto-race: the window is not available yet; use --headless\n", stderr);
  return nullptr;
}
}  // namespace platform::sdl

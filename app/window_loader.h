#pragma once
// The window, from its shared object zelto-race-window.so: loaded only when a window is opened,
// so that a headless run, --help and --version load none of SDL's libraries.
#include <memory>

#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"

namespace app {

// Loads the window part (beside the program, then where it is installed) and opens the window.
// Without the window part, or without a display, one line on standard error and nullptr.
std::unique_ptr<platform::Platform> openWindow(const platform::sdl::WindowOptions& options, const picture::Image* icon);

// The window part's audio device alone, without a window, for the terminal; nullptr, saying
// nothing, without the window part or a device.
std::unique_ptr<platform::sound::Speaker> openSpeaker(int volume);

}  // namespace app

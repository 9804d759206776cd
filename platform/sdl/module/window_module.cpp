// The entry of zelto-race-window (.so, .dll): the window backend as a shared object of its own, which the
// program loads only when it opens a window, so that a headless run loads none of SDL's libraries.
#include "platform/sdl/sdl_platform.h"
#include "platform/shared/module/module_export.h"

extern "C" {

// The program and its parts must come from the same build.
ZR_MODULE_EXPORT const char* zelto_race_module_build() { return ZR_MODULE_BUILD; }

// openWindow, owned by the caller (nullptr without a display, with the reason on standard error).
ZR_MODULE_EXPORT platform::Platform* zelto_race_open_window(
    const platform::sdl::WindowOptions* options, const picture::Image* icon) {
  return platform::sdl::openWindow(*options, icon).release();
}

// openSpeaker, owned by the caller: the audio device alone (nullptr without one).
ZR_MODULE_EXPORT platform::sound::Speaker* zelto_race_open_speaker(int volume) {
  return platform::sdl::openSpeaker(volume).release();
}
}

/*
 * Looks up the window's and the speaker's opening functions by name in one shared module at each
 * call, and hands what they return to the caller as owned pointers.
 */
#include "app/window_loader.h"

#include <iostream>

#include "platform/shared/module/program_module.h"

namespace app {

namespace {

constexpr const char* kModuleName = "zelto-race-window";

}  // namespace

std::unique_ptr<platform::Platform> openWindow(const platform::sdl::WindowOptions& options, const picture::Image* icon) {
  using Open = platform::Platform* (*)(const platform::sdl::WindowOptions*, const picture::Image*);
  std::string why;
  // The cast must match the entry's real signature, since a lookup by name checks no types.
  const auto open =
      reinterpret_cast<Open>(platform::shared::openProgramEntry(kModuleName, "zelto_race_open_window", "window", why));
  if (!open) {
    std::cerr << "zelto-race: " << why << "; reinstall the game, or run it with --headless\n";
    return nullptr;
  }
  return std::unique_ptr<platform::Platform>(open(&options, icon));
}

std::unique_ptr<platform::sound::Speaker> openSpeaker(int volume) {
  using Open = platform::sound::Speaker* (*)(int);
  std::string why;
  const auto open = reinterpret_cast<Open>(platform::shared::openProgramEntry(kModuleName, "zelto_race_open_speaker", "window", why));
  // `why` is dropped: a missing entry and a null from `open` both give an empty pointer without a
  // message.
  return std::unique_ptr<platform::sound::Speaker>(open ? open(volume) : nullptr);
}

}  // namespace app

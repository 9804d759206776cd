#include "platform/sdl/private/alsa_messages.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace platform::sdl {

#if defined(__linux__)
namespace {

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void silenceAlsaMessages() {
  // The same library SDL's ALSA driver uses, whether SDL links it or loads it later; it stays
  // loaded, so the handler stays set for as long as SDL may use it.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(ignoreAlsaMessage);
}
#else
void silenceAlsaMessages() {}
#endif

}  // namespace platform::sdl

// Placeholder until the sound service is written.
#include "console/sound.h"

namespace console {
Sound::Sound(Host& host) : host_(host) {}
bool Sound::tone(int, float) { return false; }
bool Sound::play(const std::string&) { return false; }
}  // namespace console

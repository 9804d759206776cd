#pragma once

namespace platform::sdl {

// Keeps ALSA's own diagnostics off standard error (a machine without a sound card gets eight lines
// of them from SDL's first look for a device); the program says in one line of its own that it
// plays silently. Does nothing where ALSA is not there to load.
void silenceAlsaMessages();

}  // namespace platform::sdl

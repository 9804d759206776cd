#pragma once
// The terminal backend: the game in the terminal it was started from, text screens cell for cell
// and the race as pixel graphics (sixel, kitty) or Unicode blocks; keys from the terminal's
// escape sequences; the sound through a borrowed speaker, or the terminal's bell for beeps.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/platform.h"
#include "platform/shared/sound/speaker.h"

namespace platform::terminal {

enum class GraphicsChoice : uint8_t { Auto, Sixel, Kitty, Blocks };

struct TerminalOptions {
  GraphicsChoice graphics = GraphicsChoice::Auto;
  // Opens the speaker to play through, which the platform then owns. It runs on a thread of its
  // own while the first screens show; the sound that comes before it is open follows once it is.
  // Empty, or nullptr from it: the terminal's bell for beeps, and tunes are silent, said on
  // standard error.
  std::function<sound::Speaker*()> openSpeaker;
  // The follow-on time of the speaker it opens, which the program takes before it is open.
  int64_t speakerFollowOnMicros = 0;
};

// Takes the terminal on standard input and output (both must be one): the alternate screen, the
// terminal's own handling of keys switched off, and everything given back when the platform is
// destroyed, on a signal that ends the program, on a crash and around Ctrl+Z. nullptr, with one
// line on standard error, when the terminal cannot be set up.
std::unique_ptr<Platform> openTerminal(const TerminalOptions& options);

}  // namespace platform::terminal

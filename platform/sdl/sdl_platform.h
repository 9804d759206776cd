#pragma once
// The window backend: an SDL2 window showing the 640 x 400 picture, audio and the full keyboard.
#include <cstdint>
#include <memory>

#include "platform/shared/picture/picture.h"
#include "platform/platform.h"
#include "platform/shared/sound/speaker.h"

namespace platform::sdl {

struct WindowOptions {
  int scale = 0;            // 0: the largest integer scale that fits the desktop
  bool fullscreen = false;
  bool aspectCorrection = true;  // 4:3
  int volume = 50;  // the speaker's loudness, 0-100
};

// Opens the window and the audio device; `icon`, when given, is the window's icon for task bars
// and window switchers. Without a display prints one line on standard error that names
// --headless and returns nullptr.
std::unique_ptr<Platform> openWindow(const WindowOptions& options, const picture::Image* icon = nullptr);

// The audio device alone, for a front end without a window (SDL's audio only, no video driver);
// nullptr without a device, saying nothing: the caller says what it does instead.
std::unique_ptr<sound::Speaker> openSpeaker(int volume);
// Its follow-on time (Platform::soundFollowOnMicros), known before it is open.
inline constexpr int64_t kSpeakerFollowOnMicros = 5000;

}  // namespace platform::sdl

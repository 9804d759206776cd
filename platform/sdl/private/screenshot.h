#pragma once
// Alt+S in the window: the picture saved as a PNG file, the same 640 x 400 image as the headless
// `png` command (blinking cells and the cursor in their visible phase).
#include <ctime>
#include <functional>
#include <string>

#include "platform/frame.h"

namespace platform::sdl {

// Where a picture taken at local time `when` goes: zelto-race-YYYYMMDD-HHMMSS.png in
// `picturesFolder` when it is given and not empty, else in the current folder; a name already
// taken gets -2, -3 ... before ".png".
std::string screenshotPath(const char* picturesFolder, const std::tm& when,
                           const std::function<bool(const std::string&)>& exists);

// Saves `frame`'s picture now (in the user's pictures folder, or the current folder) through a temporary
// name. Returns the file's path, or an empty string with the reason in `error`.
std::string saveScreenshot(const Frame& frame, std::string& error);

}  // namespace platform::sdl

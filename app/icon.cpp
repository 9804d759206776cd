#include "app/icon.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/game_stack.h"
#include "platform/headless/headless_platform.h"

namespace app {

namespace {

constexpr int kLaneHeight = 40;  // the race course's lanes, one horse each
constexpr int kLane = 1;         // the second horse: nothing else is drawn near it at the start
constexpr int kRunnerColour = 2;

// The course as the race begins: the game's own start-up and course, the horses at the start.
platform::Frame drawStart() {
  // The headless backend's clock alone: no display, no keys, no script.
  platform::headless::HeadlessPlatform platform(12LL * 3600 * 1'000'000);
  GameStack stack(platform);
  stack.game.startUp();
  stack.game.drawCourse();
  return stack.host.frame();
}

}  // namespace

picture::Image iconImage(int size) {
  if (size <= 0 || size % kIconTilePixels != 0) throw std::invalid_argument("icon size " + std::to_string(size));
  const platform::Frame frame = drawStart();

  // The horse's bounding box within its lane.
  int left = platform::kPixelWidth, right = -1, top = platform::kPixelHeight, bottom = -1;
  for (int y = kLane * kLaneHeight; y < (kLane + 1) * kLaneHeight; ++y) {
    for (int x = 0; x < platform::kPixelWidth; ++x) {
      if (frame.pixel(x, y) != kRunnerColour) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0 || right - left >= kIconTilePixels || bottom - top >= kIconTilePixels)
    throw std::logic_error("the horse does not fit the icon's tile");
  // The tile centred on the horse, kept on the screen.
  const int tileLeft = std::clamp(left - (kIconTilePixels - (right - left + 1)) / 2, 0,
                                  platform::kPixelWidth - kIconTilePixels);
  const int tileTop = std::clamp(top - (kIconTilePixels - (bottom - top + 1)) / 2, 0,
                                 platform::kPixelHeight - kIconTilePixels);
  for (int y = tileTop; y < tileTop + kIconTilePixels; ++y) {
    for (int x = tileLeft; x < tileLeft + kIconTilePixels; ++x) {
      const bool inFigure = x >= left && x <= right && y >= top && y <= bottom;
      if (frame.pixel(x, y) != 0 && !(inFigure && frame.pixel(x, y) == kRunnerColour))
        throw std::logic_error("the icon's tile holds more than the horse");
    }
  }

  // The picture code doubles every graphics pixel both ways.
  picture::Image picture;
  picture::compose(frame, true, false, picture);
  picture::Image icon;
  icon.width = size;
  icon.height = size;
  icon.pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size), {});
  const int tilePicturePixels = 2 * kIconTilePixels;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      icon.at(x, y) = picture.at(2 * tileLeft + x * tilePicturePixels / size, 2 * tileTop + y * tilePicturePixels / size);
    }
  }
  return icon;
}

}  // namespace app

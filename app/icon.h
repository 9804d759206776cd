#pragma once
// The program's icon, made from the game's own drawing: the second horse as the race course shows
// it at the start (the game's turtle string in the runners' colour on the course's background),
// composed by the picture code and cut out as a tile of 16 x 16 graphics pixels.
#include "platform/shared/picture/picture.h"

namespace app {

inline constexpr int kIconTilePixels = 16;  // graphics pixels on each side of the tile

// The tile at `size` x `size` pixels; `size` is a positive multiple of 16, each graphics pixel
// becoming size / 16 pixels each way. Throws std::invalid_argument for another size and
// std::logic_error when the tile would hold anything but the horse and the background.
picture::Image iconImage(int size);

}  // namespace app

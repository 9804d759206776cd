// Placeholder until the picture code is written.
#include "platform/picture/picture.h"

namespace picture {
Rgb paletteColour(int) { return {}; }
void compose(const platform::Frame&, bool, bool, Image&) {}
bool writePng(const std::string&, const Image&, std::string& error) {
  error = "not written yet";
  return false;
}
}  // namespace picture

// libpng's encoder, from the program's PNG part zelto-race-png (module/png_encode_libpng.cpp):
// loaded at the first PNG the program writes, so that a run that writes none loads neither libpng
// nor zlib.
#include <array>
#include <cstddef>

#include "platform/shared/module/program_module.h"
#include "platform/shared/png/png_writer.h"

namespace picture {

namespace {

using Encode = bool (*)(std::FILE* file, const Image* image, char* error, size_t size);

struct PngPart {
  Encode encode = nullptr;
  std::string why;  // without `encode`: why the part did not load
};

const PngPart& pngPart() {
  static const PngPart part = [] {
    PngPart loaded;
    loaded.encode = reinterpret_cast<Encode>(
        platform::shared::openProgramEntry("zelto-race-png", "zelto_race_encode_png", "PNG", loaded.why));
    if (!loaded.encode) loaded.why += "; reinstall the game";
    return loaded;
  }();
  return part;
}

}  // namespace

bool encodePngLibpng(std::FILE* file, const Image& image, std::string& error) {
  const PngPart& part = pngPart();
  if (!part.encode) {
    error = part.why;
    return false;
  }
  std::array<char, 256> reason{};
  if (part.encode(file, &image, reason.data(), reason.size())) return true;
  error = reason.data();
  return false;
}

}  // namespace picture

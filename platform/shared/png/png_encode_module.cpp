// libpng's encoder, from the program's PNG part zelto-race-png.so (module/png_encode_libpng.cpp):
// loaded at the first PNG the program writes, so that a run that writes none loads neither libpng
// nor zlib.
#include <dlfcn.h>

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
    constexpr const char* kModuleName = "zelto-race-png.so";
    const platform::shared::ProgramModule module = platform::shared::openProgramModule(kModuleName);
    PngPart loaded;
    if (module.handle) loaded.encode = reinterpret_cast<Encode>(dlsym(module.handle, "zelto_race_encode_png"));
    if (!loaded.encode && !module.handle && !module.otherBuild) {
      loaded.why = "the PNG part is missing (" + module.why + "); reinstall the game";
    } else if (!loaded.encode) {
      loaded.why = std::string("the PNG part does not belong to this program (") + kModuleName +
                   " of another build); reinstall the game";
    }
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

#pragma once
// PNG files of the composed picture, for the headless `png` command.
#include <cstdio>
#include <string>

#include "platform/shared/picture/picture.h"

namespace picture {

// Writes `image` as a PNG file through a temporary name and a rename, so that a failed write
// leaves nothing behind. On failure returns false with a reason in `error`.
bool writePng(const std::string& path, const Image& image, std::string& error);

// Encode `image` as an 8-bit RGB PNG into `file`: libpng's encoder (compressed; in the program's
// PNG part zelto-race-png.so, loaded at the first call), and our own with the data stored
// uncompressed, for builds without libpng (WebAssembly). writePng uses libpng's where the build
// has it (ZR_HAVE_LIBPNG).
bool encodePngLibpng(std::FILE* file, const Image& image, std::string& error);
bool encodePngStored(std::FILE* file, const Image& image, std::string& error);

}  // namespace picture

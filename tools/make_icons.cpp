// Build step: writes the program's icon at every size the desktop asks for, or at the sizes
// given, as DIR/hicolor/NxN/apps/zelto-race.png, from the game's own drawing (app::iconImage);
// with --ico FILE, the same pictures in one Windows icon file too.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/icon.h"
#include "platform/shared/png/png_writer.h"

namespace {

void putLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// An icon file whose images are PNG files, as Windows reads them since Vista: a directory of
// entries (a size of 256 is written as 0), then the files one after another.
std::string iconFile(const std::vector<std::pair<int, std::string>>& pngs) {
  std::string out;
  putLittleEndian(out, 0, 2);  // reserved
  putLittleEndian(out, 1, 2);  // an icon, not a cursor
  putLittleEndian(out, static_cast<uint32_t>(pngs.size()), 2);
  uint32_t offset = static_cast<uint32_t>(6 + 16 * pngs.size());
  for (const auto& [size, png] : pngs) {
    putLittleEndian(out, size % 256, 1);
    putLittleEndian(out, size % 256, 1);
    putLittleEndian(out, 0, 2);   // no palette, reserved
    putLittleEndian(out, 1, 2);   // planes
    putLittleEndian(out, 32, 2);  // bits per pixel
    putLittleEndian(out, static_cast<uint32_t>(png.size()), 4);
    putLittleEndian(out, offset, 4);
    offset += static_cast<uint32_t>(png.size());
  }
  for (const auto& entry : pngs) out += entry.second;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: make_icons DIR [--ico FILE] [SIZE...]\n";
    return 64;
  }
  std::string ico;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--ico" && i + 1 < argc) {
      ico = argv[++i];
    } else {
      sizes.push_back(std::atoi(argv[i]));
    }
  }
  if (sizes.empty()) sizes = {16, 32, 48, 64, 128, 256};
  try {
    std::vector<std::pair<int, std::string>> pngs;
    for (int size : sizes) {
      const std::string name = std::to_string(size) + "x" + std::to_string(size);
      const std::filesystem::path dir = std::filesystem::path(argv[1]) / "hicolor" / name / "apps";
      std::filesystem::create_directories(dir);
      const std::string path = (dir / "zelto-race.png").string();
      std::string error;
      if (!picture::writePng(path, app::iconImage(size), error)) {
        std::cerr << "make_icons: " << error << '\n';
        return 1;
      }
      std::ifstream in(path, std::ios::binary);
      pngs.emplace_back(size, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    if (!ico.empty()) {
      std::ofstream out(ico, std::ios::binary);
      out << iconFile(pngs);
      if (!out.flush()) {
        std::cerr << "make_icons: cannot write " << ico << '\n';
        return 1;
      }
    }
  } catch (const std::exception& failure) {
    std::cerr << "make_icons: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}

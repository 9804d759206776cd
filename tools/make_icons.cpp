// Build step: writes the program's icon at every size the desktop asks for, or at the sizes
// given, as DIR/hicolor/NxN/apps/zelto-race.png, from the game's own drawing (app::iconImage).
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/icon.h"
#include "platform/shared/png/png_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: make_icons DIR [SIZE...]\n";
    return 64;
  }
  std::vector<int> sizes{16, 32, 48, 64, 128, 256};
  if (argc > 2) {
    sizes.clear();
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  }
  try {
    for (int size : sizes) {
      const std::string name = std::to_string(size) + "x" + std::to_string(size);
      const std::filesystem::path dir = std::filesystem::path(argv[1]) / "hicolor" / name / "apps";
      std::filesystem::create_directories(dir);
      std::string error;
      if (!picture::writePng((dir / "zelto-race.png").string(), app::iconImage(size), error)) {
        std::cerr << "make_icons: " << error << '\n';
        return 1;
      }
    }
  } catch (const std::exception& failure) {
    std::cerr << "make_icons: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}

// zelto-race: the window, or the scripted headless mode; see --help.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/icon.h"
#include "app/options.h"
#include "app/run.h"
#if ZR_HAS_WINDOW
#include "platform/sdl/sdl_platform.h"
#endif

namespace {

#if ZR_HAS_WINDOW
// The window's icon: the same picture as the installed icons, at a size task bars scale down well.
constexpr int kWindowIconPixels = 64;
#endif

// Reads the whole script; "-" or no file is standard input.
bool readScript(const std::optional<std::string>& path, std::string& text) {
  std::ostringstream buffer;
  if (!path || *path == "-") {
    buffer << std::cin.rdbuf();
    text = buffer.str();
    if (std::cin.bad()) {
      std::cerr << "zelto-race: cannot read the script from standard input\n";
      return false;
    }
    return true;
  }
  auto cannotRead = [&path](const std::string& why) {
    std::cerr << "zelto-race: cannot read script " << *path << ": " << why << '\n';
    return false;
  };
  std::error_code error;
  if (std::filesystem::is_directory(*path, error)) return cannotRead(std::strerror(EISDIR));
  errno = 0;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return cannotRead(std::strerror(errno ? errno : ENOENT));
  try {
    buffer << in.rdbuf();
  } catch (const std::exception& failure) {
    return cannotRead(failure.what());
  }
  if (in.bad()) return cannotRead(std::strerror(errno ? errno : EIO));
  text = buffer.str();
  return true;
}

int runProgram(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  app::OptionsResult parsed = app::parseOptions(arguments);
  if (!parsed.options) {
    std::cerr << "zelto-race: " << parsed.error << "; try --help\n";
    return app::kExitUsage;
  }
  const app::Options& options = *parsed.options;
  switch (options.action) {
    case app::Options::Action::Help:
      std::cout << app::usageText();
      return app::kExitOk;
    case app::Options::Action::Version:
      std::cout << "zelto-race " ZR_VERSION "\n";
      return app::kExitOk;
    case app::Options::Action::Headless: {
      std::string script;
      if (!readScript(options.scriptPath, script)) return app::kExitNoInput;
      return app::runHeadless(script, options.clockMicros, std::cout, std::cerr);
    }
    case app::Options::Action::Window:
      break;
  }
#if ZR_HAS_WINDOW
  platform::sdl::WindowOptions window;
  window.scale = options.scale;
  window.fullscreen = options.fullscreen;
  window.aspectCorrection = options.aspectCorrection;
  const picture::Image icon = app::iconImage(kWindowIconPixels);
  std::unique_ptr<platform::Platform> platform = platform::sdl::openWindow(window, &icon);
  if (!platform) return app::kExitNoWindow;
  return app::runGame(*platform);
#else
  std::cerr << "zelto-race: this build has no window; run it with --headless\n";
  return app::kExitNoWindow;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return runProgram(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "zelto-race: " << error.what() << '\n';
    return app::kExitInternal;
  }
}

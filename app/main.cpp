// zelto-race: the window, the terminal, or the scripted headless mode; see --help.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/icon.h"
#include "app/options.h"
#include "app/recording_files.h"
#include "app/run.h"
#include "app/whole_file.h"
#include "platform/record/recording_file.h"
#include "platform/shared/system/system.h"
#if ZR_HAS_WINDOW
#include "app/window_loader.h"
#endif
#if ZR_HAS_TERMINAL
#include <unistd.h>

#include "app/terminal_loader.h"
#endif

namespace {

#if ZR_HAS_WINDOW
// The window's icon: the same picture as the installed icons, at a size task bars scale down well.
constexpr int kWindowIconPixels = 64;
#endif

// Reads the whole script; "-" or no file is standard input.
bool readScript(const std::optional<std::string>& path, std::string& text) {
  if (!path || *path == "-") {
    std::ostringstream buffer;
    buffer << std::cin.rdbuf();
    text = buffer.str();
    if (std::cin.bad()) {
      std::cerr << "zelto-race: cannot read the script from standard input\n";
      return false;
    }
    return true;
  }
  std::string why;
  if (app::readWholeFile(*path, text, why)) return true;
  std::cerr << "zelto-race: cannot read script " << *path << ": " << why << '\n';
  return false;
}

// Opens the file of --record; on a failure one line and false.
bool openRecording(const std::string& path, platform::record::RecordingFile& file) {
  std::string why;
  if (file.open(path, why)) return true;
  std::cerr << "zelto-race: cannot record to " << path << ": " << why << '\n';
  return false;
}

// Renames the finished recording into place; a failure turns the run's status into 6.
int finishRecording(platform::record::RecordingFile& file, int status) {
  std::string why;
  if (file.finish(why)) return status;
  std::cerr << "zelto-race: the recording was not saved: " << why << '\n';
  return app::kExitRecordFailed;
}

int runHeadlessMode(const app::Options& options) {
  if (options.replayPath) {
    int status = 0;
    auto recording = app::loadRecording(*options.replayPath, std::cerr, status);
    if (!recording) return status;
    // A replay needs no script; one given may dump what it likes by time.
    std::string script;
    if (options.scriptPath && !readScript(options.scriptPath, script)) return app::kExitNoInput;
    return app::runHeadlessReplay(script, std::move(*recording), *options.replayPath, std::cout, std::cerr);
  }
  std::string script;
  if (!readScript(options.scriptPath, script)) return app::kExitNoInput;
  if (!options.recordPath) return app::runHeadless(script, options.clockMicros, std::cout, std::cerr);
  platform::record::RecordingFile file;
  if (!openRecording(*options.recordPath, file)) return app::kExitRecordFailed;
  const auto* stop = app::catchStopSignals();
  int status = app::kExitInternal;
  try {
    status = app::runHeadlessRecorded(
        script, options.clockMicros, [&file](std::span<const uint8_t> bytes) { file.write(bytes); }, std::cout,
        std::cerr, stop);
  } catch (...) {
    finishRecording(file, status);
    throw;
  }
  // A script that did not parse ran nothing: its temporary file goes, and no recording is left.
  if (status == app::kExitScriptError) return status;
  return finishRecording(file, status);
}

#if ZR_HAS_WINDOW || ZR_HAS_TERMINAL
// The game in real time on the platform `open` gives (nullptr: it could not), recorded or
// replayed as the options say.
int runRealTime(const app::Options& options, const std::function<std::unique_ptr<platform::Platform>()>& open) {
  std::optional<platform::record::Recording> recording;
  if (options.replayPath) {
    int status = 0;
    recording = app::loadRecording(*options.replayPath, std::cerr, status);
    if (!recording) return status;
  }
  platform::record::RecordingFile file;
  if (options.recordPath && !openRecording(*options.recordPath, file)) return app::kExitRecordFailed;
  std::unique_ptr<platform::Platform> platform = open();
  if (!platform) return app::kExitNoWindow;
  if (recording) {
    return app::runReplayed(*platform, std::move(*recording),
                            {.name = *options.replayPath,
                             .report = [](const std::string& line) { std::cerr << line << '\n'; }});
  }
  if (!options.recordPath) return app::runGame(*platform);
  int status = app::kExitInternal;
  try {
    status = app::runRecorded(*platform, {.output = [&file](std::span<const uint8_t> bytes) { file.write(bytes); }});
  } catch (...) {
    finishRecording(file, status);
    throw;
  }
  platform.reset();  // the window closes, or the terminal is given back, before the file is renamed
  return finishRecording(file, status);
}
#endif

#if ZR_HAS_WINDOW
int runWindow(const app::Options& options) {
  return runRealTime(options, [&options] {
    platform::sdl::WindowOptions window;
    window.scale = options.scale;
    window.fullscreen = options.fullscreen;
    window.aspectCorrection = options.aspectCorrection;
    window.volume = options.volume;
    const picture::Image icon = app::iconImage(kWindowIconPixels);
    return app::openWindow(window, &icon);
  });
}
#endif

#if ZR_HAS_TERMINAL
int runTerminal(const app::Options& options) {
  // Said before anything else is read, so that a pipe gets one line and no escape sequences.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::cerr << "zelto-race: --terminal needs a terminal on standard input and output\n";
    return app::kExitNoWindow;
  }
  return runRealTime(options, [&options]() -> std::unique_ptr<platform::Platform> {
    platform::terminal::TerminalOptions terminal;
    using Choice = platform::terminal::GraphicsChoice;
    switch (options.terminalGraphics) {
      case app::Options::TerminalGraphics::Auto: terminal.graphics = Choice::Auto; break;
      case app::Options::TerminalGraphics::Sixel: terminal.graphics = Choice::Sixel; break;
      case app::Options::TerminalGraphics::Kitty: terminal.graphics = Choice::Kitty; break;
      case app::Options::TerminalGraphics::Blocks: terminal.graphics = Choice::Blocks; break;
    }
#if ZR_HAS_WINDOW
    // The window part's audio device, without a window.
    terminal.openSpeaker = [volume = options.volume] { return app::openSpeaker(volume).release(); };
    terminal.speakerFollowOnMicros = platform::sdl::kSpeakerFollowOnMicros;
#endif
    return app::openTerminal(terminal);
  });
}
#endif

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
    case app::Options::Action::Headless:
      return runHeadlessMode(options);
    case app::Options::Action::Terminal:
#if ZR_HAS_TERMINAL
      return runTerminal(options);
#else
      std::cerr << "zelto-race: this build has no terminal front end; run it with --headless\n";
      return app::kExitNoWindow;
#endif
    case app::Options::Action::Window:
      break;
  }
#if ZR_HAS_WINDOW
  return runWindow(options);
#else
  std::cerr << "zelto-race: this build has no window; run it with --headless\n";
  return app::kExitNoWindow;
#endif
}

}  // namespace

// For memory measurements: the program's own peak memory, from the system, at its end.
void reportPeakMemory() { std::cerr << "zelto-race: " << platform::system::peakMemoryReport() << '\n'; }

int main(int argc, char** argv) {
  platform::system::connectStandardStreams();
  platform::system::useBinaryStandardStreams();
  if (std::getenv("ZR_REPORT_PEAK_MEMORY")) std::atexit(reportPeakMemory);
  try {
    return runProgram(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "zelto-race: " << error.what() << '\n';
    return app::kExitInternal;
  }
}

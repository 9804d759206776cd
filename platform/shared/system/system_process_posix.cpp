/*
 * Covers the process on Linux: its folder and memory come from /proc, its libraries from the
 * dynamic loader, its stop requests from signals. The stop handler and the signal actions it
 * displaced are kept in globals, one level deep, so each catchStopRequests is to be paired with a
 * release before the next.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/shared/system/system.h"

namespace platform::system {

namespace {

void (*stopHandler)() = nullptr;
void (*previousHandler)() = nullptr;
struct sigaction previousInt {};
struct sigaction previousTerm {};

void onSignal(int) {
  if (stopHandler) stopHandler();
}

}  // namespace

std::string programDirectory() {
  std::vector<char> path(PATH_MAX + 1, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), PATH_MAX);
  if (length <= 0) return {};
  // readlink writes no terminator, so the text is cut by the length it returned.
  std::string directory(path.data(), static_cast<size_t>(length));
  return directory.substr(0, directory.rfind('/'));
}

void* openLibrary(const std::string& path, std::string& error) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    error = why ? why : path;
  }
  return library;
}

void* librarySymbol(void* library, const char* name) { return dlsym(library, name); }

void closeLibrary(void* library) { dlclose(library); }

void catchStopRequests(void (*onStop)()) {
  previousHandler = stopHandler;
  // Set before the signal actions, so that a signal arriving in between already finds it.
  stopHandler = onStop;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);
}

void releaseStopRequests() {
  stopHandler = previousHandler;
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
}

bool openWakePipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  // Clears O_NONBLOCK on the read end only; close-on-exec is a flag of the descriptor and stays.
  fcntl(ends[0], F_SETFL, 0);  // the reading thread blocks on its end
  return true;
}

void useBinaryStandardStreams() {}

void connectStandardStreams() {}

std::tm localTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

// The 0 keeps a value that is already set.
void setEnvironmentDefault(const char* name, const char* value) { setenv(name, value, 0); }

std::string picturesFolder() {
  const char* folder = std::getenv("XDG_PICTURES_DIR");
  return folder ? folder : "";
}

const char* picturesFolderName() { return "$XDG_PICTURES_DIR"; }

std::string peakMemoryReport() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // Searching backwards from position 0 tests the start of the line only.
    if (line.rfind("VmHWM:", 0) == 0) return line;
  }
  return "the peak memory is not known (no VmHWM in /proc/self/status)";
}

}  // namespace platform::system

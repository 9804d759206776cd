#pragma once
// The few calls that differ between POSIX systems and Windows, behind one face: everything else
// in the program is written once. Paths and texts are UTF-8 on every system.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

namespace platform::system {

// A path of the program's (UTF-8) as the system's file calls take it, and back.
inline std::filesystem::path nativePath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string utf8Path(const std::filesystem::path& path) {
  const std::u8string bytes = path.u8string();
  return std::string(bytes.begin(), bytes.end());
}

// --- Files (system_files_*.cpp; every build, the browser's too) ---

// Creates `path`, which must not exist yet, for writing bytes as they are (never text mode) and
// not inherited by child processes. Null, with errno set (EEXIST when the name is taken), when it
// cannot.
std::FILE* createNewFile(const std::string& path);

// This process's number, for names of temporary files.
long processId();

// --- The process (system_process_*.cpp; the native builds) ---

// The folder the running program's file is in; empty when the system does not say.
std::string programDirectory();

// A library of the program's own (a part): loaded with its dependencies looked for beside it.
// Null, with the system's words in `error`, when it cannot be loaded.
void* openLibrary(const std::string& path, std::string& error);
void* librarySymbol(void* library, const char* name);
void closeLibrary(void* library);

// From now on a request to end the program calls `onStop` instead of ending it: SIGINT and
// SIGTERM; on Windows the console's Ctrl+C and Ctrl+Break, the console closed and the session's
// end. `onStop` may only set a flag and write to a pipe (it runs in a signal handler, or on a
// thread of the system's). Where the system ends the process as soon as the request is answered
// (a closed console, the session's end), the answer waits for the program to end by itself.
void catchStopRequests(void (*onStop)());
// Puts back what was there before the last catchStopRequests.
void releaseStopRequests();

// A pipe whose write end never blocks, for waking a thread from a stop request; false without.
bool openWakePipe(int ends[2]);

// Standard input and output carry bytes as they are (scripts, dumps, PNG data).
void useBinaryStandardStreams();

// A program without a console of its own (the windowed program on Windows) writes to the
// console it was started from, where there is one and its output is not redirected; where there
// is none, what it writes on standard error is shown in a message box as it ends.
void connectStandardStreams();

// The local time of day at `when`.
std::tm localTime(std::time_t when);

// Sets an environment variable unless it is set already.
void setEnvironmentDefault(const char* name, const char* value);

// The user's folder for pictures: $XDG_PICTURES_DIR, or the Pictures folder on Windows; empty
// when there is none (the current folder serves).
std::string picturesFolder();
// That folder as the user knows it, for the program's help: "$XDG_PICTURES_DIR", or "the Pictures
// folder" on Windows.
const char* picturesFolderName();

// One line on the process's peak memory so far, or one that says the system does not tell.
std::string peakMemoryReport();

}  // namespace platform::system

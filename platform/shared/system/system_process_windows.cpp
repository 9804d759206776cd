/*
 * Covers the process on Windows. Stop requests come in two ways, as console events and as session
 * messages to a hidden window, and both end in requestStop, which calls the one atomic stop
 * handler. These run on threads other than the program's main one. A windowed program's standard
 * streams go to the parent's console or, for errors without one, to a temporary file that is shown
 * at exit.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <psapi.h>
#include <shlobj.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <mutex>
#include <thread>

#include "platform/shared/system/system.h"
#include "platform/shared/system/system_windows.h"

namespace platform::system {

namespace {

std::string utf8(const wchar_t* text) { return utf8Path(std::filesystem::path(text)); }

std::string systemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // The system has no text for some codes; the number then stands in. LocalFree accepts the null
  // pointer left in that case.
  std::string message = length ? utf8(text) : "error " + std::to_string(code);
  LocalFree(text);
  // System messages end in a full stop and a line break, which would spoil a sentence they are put
  // into.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}

std::atomic<void (*)()> stopHandler{nullptr};
void (*previousHandler)() = nullptr;

// Asks the program to end; where the system ends the process as soon as this returns, waits for
// the program to end by itself (the system still ends it after its own time-out).
void requestStop(bool processEndsOnReturn) {
  // Read once and then tested, as releaseStopRequests may clear it on another thread in between.
  void (*handler)() = stopHandler.load();
  if (handler) handler();
  if (processEndsOnReturn) Sleep(INFINITE);
}

// The session's end reaches a program with windows as messages to its top-level windows, and
// not as a console event: a hidden window of its own, on a thread of its own, takes them.
LRESULT CALLBACK onSessionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The query must be answered promptly, so this does not wait. As WM_ENDSESSION follows, the stop
  // handler can run twice for one session's end and has to bear that.
  if (message == WM_QUERYENDSESSION) {
    if (stopHandler.load()) requestStop(false);
    return TRUE;
  }
  // With wParam zero the session goes on after all, and there is nothing to wait for.
  if (message == WM_ENDSESSION && wParam) {
    if (stopHandler.load()) requestStop(true);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void watchSession() {
  WNDCLASSW kind{};
  kind.lpfnWndProc = onSessionMessage;
  kind.hInstance = GetModuleHandleW(nullptr);
  kind.lpszClassName = kSessionWindowClass;
  RegisterClassW(&kind);
  // An ordinary top-level window that is never shown: a message-only window would not get the
  // session's broadcasts. It must be created on this thread, since its messages go to the queue of
  // the thread that made it.
  if (!CreateWindowExW(0, kind.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, kind.hInstance, nullptr)) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
}

}  // namespace

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (!stopHandler.load()) return FALSE;
  // Ctrl+C and Ctrl+Break are answered at once; the other three block this handler's thread while
  // the main thread winds up.
  requestStop(event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT);
  return TRUE;
}

std::string programDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A name that was cut short returns the full buffer size, so only a smaller length is
    // complete. Otherwise the buffer doubles, from 260 to 520 and so on.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return utf8Path(std::filesystem::path(path).parent_path());
}

void* openLibrary(const std::string& path, std::string& error) {
  // The part's own dependencies are looked for beside it.
  HMODULE library = LoadLibraryExW(nativePath(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) error = path + ": " + systemMessage(GetLastError());
  return reinterpret_cast<void*>(library);
}

void* librarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

void catchStopRequests(void (*onStop)()) {
  static std::once_flag watching;
  // The console handler and the session thread are set up once and stay for the life of the
  // process; later calls only exchange the stop handler.
  std::call_once(watching, [] {
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    std::thread(watchSession).detach();
  });
  previousHandler = stopHandler.exchange(onStop);
}

// With null put back, console events fall through to the system's default handling again.
void releaseStopRequests() { stopHandler = previousHandler; }

bool openWakePipe(int ends[2]) { return _pipe(ends, 256, _O_BINARY | _O_NOINHERIT) == 0; }

void useBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

namespace {

bool usable(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  // A windowed program may have a null handle or a stale one; the file type shows up the stale
  // one.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Standard error of a program that no console shows, kept to be shown when it ends.
HANDLE unseenErrors = INVALID_HANDLE_VALUE;

void showUnseenErrors() {
  std::fflush(stderr);
  LARGE_INTEGER size{};
  // Nothing written means no box, and more than 64 KiB is not shown either.
  if (!GetFileSizeEx(unseenErrors, &size) || size.QuadPart == 0 || size.QuadPart > 65536) return;
  std::string text(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  // The duplicate behind stderr shares this handle's file position, which stands at the end after
  // writing.
  SetFilePointer(unseenErrors, 0, nullptr, FILE_BEGIN);
  if (!ReadFile(unseenErrors, text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) return;
  text.resize(read);
  const std::wstring message = nativePath(text).wstring();
  MessageBoxW(nullptr, message.c_str(), L"Zelto Race", MB_OK | MB_ICONWARNING);
}

}  // namespace

void connectStandardStreams() {
  const bool output = usable(STD_OUTPUT_HANDLE), errors = usable(STD_ERROR_HANDLE);
  if (output && errors) return;
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    // Only a stream that leads nowhere is pointed at the console; a redirected one keeps its
    // target.
    if (!output) std::freopen("CONOUT$", "wb", stdout);
    if (!errors) std::freopen("CONOUT$", "wb", stderr);
    return;
  }
  if (errors) return;
  // A file that the system removes when the process ends, however it ends.
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t name[MAX_PATH + 1] = {};
  if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"zr", 0, name)) return;
  // GetTempFileNameW has already created the file to reserve its name, hence CREATE_ALWAYS.
  unseenErrors = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (unseenErrors == INVALID_HANDLE_VALUE) return;
  HANDLE forStderr = INVALID_HANDLE_VALUE;
  // The C runtime closes the handle a descriptor is given, so stderr gets a duplicate and
  // unseenErrors stays open for showUnseenErrors.
  DuplicateHandle(GetCurrentProcess(), unseenErrors, GetCurrentProcess(), &forStderr, 0, FALSE, DUPLICATE_SAME_ACCESS);
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(forStderr), _O_BINARY);
  if (fd < 0 || _dup2(fd, _fileno(stderr)) != 0) return;
  _close(fd);
  // Unbuffered, so that each message reaches the file as it is written.
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  std::atexit(showUnseenErrors);
}

std::tm localTime(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

void setEnvironmentDefault(const char* name, const char* value) {
  if (!std::getenv(name)) _putenv_s(name, value);
}

std::string picturesFolder() {
  wchar_t* folder = nullptr;
  std::string path;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &folder) == S_OK) path = utf8(folder);
  // To be freed whether the call succeeded or not; null is accepted.
  CoTaskMemFree(folder);
  return path;
}

const char* picturesFolderName() { return "the Pictures folder"; }

std::string peakMemoryReport() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    return "the peak memory is not known (" + systemMessage(GetLastError()) + ")";
  return "peak working set: " + std::to_string(counters.PeakWorkingSetSize / 1024) + " kB";
}

}  // namespace platform::system

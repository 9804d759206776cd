#pragma once
// The Windows build's ways of asking the program to end, as catchStopRequests sets them up, for
// its tests.
#include <windows.h>

namespace platform::system {

// The console's control handler that catchStopRequests registers. With a stop handler set it asks
// the program to end and answers TRUE; for a closed console, a log-off and a shut-down, where
// Windows ends the process as soon as the answer comes, it does not answer until then. Without
// one it answers FALSE, and the system's default handling applies.
BOOL WINAPI onConsoleEvent(DWORD event);

// The class of the hidden window that takes the session's end (WM_QUERYENDSESSION, WM_ENDSESSION).
inline constexpr const wchar_t* kSessionWindowClass = L"ZeltoRaceSession";

}  // namespace platform::system

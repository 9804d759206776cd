// Every way Windows asks the program to end, through the handlers that catchStopRequests sets up:
// the console's events by the handler it registers, the session's end by the messages its hidden
// window takes. Each asks the program to end; where Windows ends the process once the answer
// comes, the answer waits (the program ends by itself first).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/shared/system/system.h"
#include "platform/shared/system/system_windows.h"

namespace {

using namespace std::chrono_literals;
namespace system = platform::system;

std::mutex mutex;
std::condition_variable changed;
int stops = 0;

void onStop() {
  {
    std::lock_guard lock(mutex);
    ++stops;
  }
  changed.notify_all();
}

// An answer from a handler run on a thread of its own, as the system runs it.
struct Answer {
  bool given = false;
  LRESULT value = 0;
};

// Runs `call` on a thread of its own; true once the stop handler has run `wanted` times in all.
template <typename Call>
bool askedToStop(int wanted, std::shared_ptr<Answer> answer, Call call) {
  std::thread([answer, call] {
    const LRESULT value = call();
    std::lock_guard lock(mutex);
    answer->value = value;
    answer->given = true;
    changed.notify_all();
  }).detach();  // one that never answers stays held until the test program ends
  std::unique_lock lock(mutex);
  // Generous: under Wine beside other tests a new thread can take seconds to run; a handler that
  // never asks fails all the same.
  return changed.wait_for(lock, 30s, [&] { return stops >= wanted; });
}

// Whether `answer` comes within `limit` (it may have come already).
bool answered(const std::shared_ptr<Answer>& answer, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex);
  return changed.wait_for(lock, limit, [&] { return answer->given; });
}

// The console's events. The handlers are set up once for the process, and the answers that never
// come hold their threads to the end.
TEST(StopRequests, EveryConsoleEventAsksTheProgramToEnd) {
  system::catchStopRequests(onStop);
  // The handler is registered: only a registered one can be removed (it is put back at once).
  ASSERT_TRUE(SetConsoleCtrlHandler(system::onConsoleEvent, FALSE));
  ASSERT_TRUE(SetConsoleCtrlHandler(system::onConsoleEvent, TRUE));

  struct Case {
    const char* name;
    DWORD event;
    bool answers;  // Windows leaves the process running after the answer
  };
  const Case cases[] = {
      {"Ctrl+C", CTRL_C_EVENT, true},
      {"Ctrl+Break", CTRL_BREAK_EVENT, true},
      {"the console closed", CTRL_CLOSE_EVENT, false},
      {"log-off", CTRL_LOGOFF_EVENT, false},
      {"shut-down", CTRL_SHUTDOWN_EVENT, false},
  };
  int wanted = stops;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = std::make_shared<Answer>();
    ASSERT_TRUE(askedToStop(++wanted, answer, [event = c.event] { return system::onConsoleEvent(event); }));
    if (c.answers) {
      ASSERT_TRUE(answered(answer, 30s));
      EXPECT_EQ(answer->value, TRUE) << "handled: the system's default handler would end the process";
    } else {
      EXPECT_FALSE(answered(answer, 300ms)) << "answered: Windows would end the process before the program ends";
    }
  }

  // Without a stop handler the console's events are the system's again.
  system::releaseStopRequests();
  EXPECT_EQ(system::onConsoleEvent(CTRL_C_EVENT), FALSE);
}

// The session's end, as Windows sends it to the program's top-level windows.
TEST(StopRequests, TheSessionsEndAsksTheProgramToEnd) {
  // Wine makes no window without a display (as when ctest runs it): then there is nothing to test.
  HWND probe = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!probe) GTEST_SKIP() << "this system makes no windows here";
  DestroyWindow(probe);
  system::catchStopRequests(onStop);
  HWND window = nullptr;
  for (int tries = 0; tries < 100 && !window; ++tries) {
    window = FindWindowW(system::kSessionWindowClass, nullptr);
    if (!window) std::this_thread::sleep_for(50ms);  // its thread may not have made it yet
  }
  ASSERT_NE(window, nullptr) << "no window takes the session's end";
  int wanted = stops;
  auto query = std::make_shared<Answer>();
  ASSERT_TRUE(askedToStop(++wanted, query, [window] { return SendMessageW(window, WM_QUERYENDSESSION, 0, 0); }));
  ASSERT_TRUE(answered(query, 5s));
  EXPECT_EQ(query->value, TRUE) << "the session may end";
  auto end = std::make_shared<Answer>();
  ASSERT_TRUE(askedToStop(++wanted, end, [window] { return SendMessageW(window, WM_ENDSESSION, TRUE, 0); }));
  EXPECT_FALSE(answered(end, 300ms)) << "answered: Windows would end the process before the program ends";
  system::releaseStopRequests();
}

}  // namespace

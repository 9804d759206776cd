// The browser program: the functions the page calls. zr_run plays the game once, from start-up to
// its end, yielding to the browser in every wait, and records it (the page offers the recording
// for download); zr_replay plays a recording the user opened, in real time. The key functions are
// called by the page's event handlers while the program waits.
#include <emscripten.h>
#include <emscripten/console.h>

#include <csignal>
#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "platform/record/recording_format.h"
#include "platform/shared/keys/text_keys.h"
#include "platform/shared/text/cp437.h"
#include "platform/web/private/key_mapping.h"
#include "platform/web/web_platform.h"

namespace {

std::deque<platform::KeyEvent> pendingKeys;
uint8_t lastShift = 0;  // typed text carries the shift state of the last key press
bool running = false;
const platform::Frame* shownFrame = nullptr;  // the display memory of the game in progress
std::string screenText;
std::vector<uint8_t> recording;      // of the last run, finished once it has ended
std::string message;                 // why the last replay stopped, or nothing
volatile std::sig_atomic_t stopRequested = 0;  // the page asks the run in progress to end

// Flags of zr_key_down, as the page packs them.
enum DomFlags : int { kDomShift = 1, kDomCtrl = 2, kDomAlt = 4, kDomAltGraph = 8, kDomNumLock = 16,
                      kDomCapsLock = 32, kDomRepeat = 64 };

}  // namespace

extern "C" {

// The characters on the screen, row after row, as UTF-8 (for the page's tests and tools).
EMSCRIPTEN_KEEPALIVE const char* zr_screen_text() {
  if (!shownFrame) return screenText.c_str();
  screenText.clear();
  for (int row = 1; row <= platform::kRows; ++row) {
    for (int column = 1; column <= shownFrame->width; ++column)
      cp437::appendUtf8(screenText, cp437::dumpGlyph(shownFrame->cell(row, column).character));
    screenText += '\n';
  }
  return screenText.c_str();
}

// Runs the game to its end with `run` (app::runRecorded or app::runReplayed on `web`) and returns
// the exit status. The last screen stays on the canvas.
extern "C++" template <typename Run>
int play(platform::web::WebPlatform& web, const Run& run) {
  pendingKeys.clear();
  stopRequested = 0;
  running = true;
  int status = app::kExitInternal;
  const app::RunHooks hooks{.starting = [](app::GameStack& stack) { shownFrame = &stack.host.frame(); },
                            .leaving = [&web](app::GameStack& stack) {
                              web.showFinal(stack.host.frame());
                              zr_screen_text();  // keeps the last screen's text, after the display memory is gone
                              shownFrame = nullptr;
                            }};
  try {
    status = run(hooks);
  } catch (const std::exception& error) {
    emscripten_console_error((std::string("zelto-race: ") + error.what()).c_str());
  }
  running = false;
  pendingKeys.clear();
  return status;
}

// Runs the game to its end, recorded, and returns the exit status.
EMSCRIPTEN_KEEPALIVE int zr_run() {
  platform::web::WebPlatform web(pendingKeys);
  recording.clear();
  message.clear();
  const app::RecordedRun recorded{
      .output = [](std::span<const uint8_t> bytes) { recording.insert(recording.end(), bytes.begin(), bytes.end()); },
      .stop = &stopRequested};
  return play(web, [&](const app::RunHooks& hooks) { return app::runRecorded(web, recorded, hooks); });
}

// The last run's recording: its bytes and their number (a file of the --replay format).
EMSCRIPTEN_KEEPALIVE const uint8_t* zr_recording_data() { return recording.data(); }
EMSCRIPTEN_KEEPALIVE int zr_recording_size() { return static_cast<int>(recording.size()); }

// Plays the recording of `size` bytes at `bytes` in real time; the page's keys do not reach the
// game, Esc ends the replay. Returns the exit status (10-13 for a bad file, 14 when the replay
// goes another way than the recorded run; zr_message says why).
EMSCRIPTEN_KEEPALIVE int zr_replay(const uint8_t* bytes, int size) {
  message.clear();
  platform::record::ReadResult read =
      platform::record::readRecording(std::span(bytes, static_cast<size_t>(std::max(size, 0))));
  if (!read.recording) {
    message = "the recording: " + read.message;
    return platform::record::exitStatusFor(read.error);
  }
  platform::web::WebPlatform web(pendingKeys);
  const app::ReplayedRun replayed{
      .name = "the recording",
      .report = [](const std::string& line) { message = line.rfind("zelto-race: ", 0) == 0 ? line.substr(12) : line; },
      .stop = &stopRequested};
  return play(web, [&](const app::RunHooks& hooks) {
    return app::runReplayed(web, std::move(*read.recording), replayed, hooks);
  });
}

// Why the last replay stopped or was refused, or an empty string.
EMSCRIPTEN_KEEPALIVE const char* zr_message() { return message.c_str(); }

// Asks the run in progress to end, as closing the window would; the page wakes the program.
EMSCRIPTEN_KEEPALIVE void zr_stop() { stopRequested = 1; }

// A key went down. Returns what the page must do with the event: 0 let the browser type it (the
// character comes through the text input), 1 delivered (stop the browser's own use of it),
// 2 switch full screen, 3 nothing, 4 save the picture, 5 pause.
EMSCRIPTEN_KEEPALIVE int zr_key_down(const char* code, const char* key, int flags) {
  platform::web::DomKey dom;
  dom.code = code;
  dom.key = key;
  dom.shift = flags & kDomShift;
  dom.ctrl = flags & kDomCtrl;
  dom.alt = flags & kDomAlt;
  dom.altGraph = flags & kDomAltGraph;
  dom.numLock = flags & kDomNumLock;
  dom.capsLock = flags & kDomCapsLock;
  dom.repeat = flags & kDomRepeat;
  lastShift = platform::web::shiftBits(dom);
  const platform::web::KeyMapping mapping = platform::web::mapKeyDown(dom);
  using Action = platform::web::KeyMapping::Action;
  switch (mapping.action) {
    case Action::Type: return 0;
    case Action::Deliver:
      if (running) pendingKeys.push_back(mapping.key);
      return 1;
    case Action::ToggleFullscreen: return 2;
    case Action::Screenshot: return 4;
    case Action::Pause: return 5;
    case Action::Ignore: break;
  }
  return 3;
}

// Text that reached the page's input.
EMSCRIPTEN_KEEPALIVE void zr_text(const char* utf8) {
  if (!running) return;
  // Typed, composed from dead keys, from an input method or an on-screen keyboard.
  for (const platform::KeyEvent& key : platform::keys::textKeys(utf8, lastShift)) pendingKeys.push_back(key);
}

// A press from one of the page's own keys (Enter, Esc, Ctrl+Break).
EMSCRIPTEN_KEEPALIVE void zr_press(int character, int scanCode, int shift) {
  if (!running) return;
  pendingKeys.push_back({static_cast<uint8_t>(character), static_cast<uint8_t>(scanCode), static_cast<uint8_t>(shift)});
}

}  // extern "C"

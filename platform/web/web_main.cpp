// The browser program: the functions the page calls. zr_run plays the game once, from start-up to
// its end, yielding to the browser in every wait; the key functions are called by the page's event
// handlers while the program waits.
#include <emscripten.h>

#include <deque>
#include <exception>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/graphics.h"
#include "console/host.h"
#include "console/sound.h"
#include "game/game.h"
#include "platform/common/cp437.h"
#include "platform/web/key_mapping.h"
#include "platform/web/web_platform.h"

namespace {

std::deque<platform::KeyEvent> pendingKeys;
uint8_t lastShift = 0;  // typed text carries the shift state of the last key press
bool running = false;
const platform::Frame* shownFrame = nullptr;  // the display memory of the game in progress
std::string screenText;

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

// Runs the game to its end and returns the exit status. The last screen stays on the canvas.
EMSCRIPTEN_KEEPALIVE int zr_run() {
  pendingKeys.clear();
  running = true;
  platform::web::WebPlatform web(pendingKeys);
  int status = 0;
  {
    console::Host host(web);
    console::Console console(host);
    console::Graphics graphics(console);
    console::Sound sound(host);
    game::Game game(console, graphics, sound);
    shownFrame = &host.frame();
    try {
      game.run();
    } catch (const console::ProgramEnd& end) {
      status = end.status;
    } catch (const std::exception& error) {
      emscripten_log(EM_LOG_ERROR, "zelto-race: %s", error.what());
      status = 70;
    }
    web.showFinal(host.frame());
    zr_screen_text();  // keeps the last screen's text, after the display memory is gone
    shownFrame = nullptr;
  }
  running = false;
  pendingKeys.clear();
  return status;
}

// A key went down. Returns what the page must do with the event: 0 let the browser type it (the
// character comes through the text input), 1 delivered (stop the browser's own use of it),
// 2 switch full screen, 3 nothing.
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
    case Action::Ignore: break;
  }
  return 3;
}

// Text that reached the page's input.
EMSCRIPTEN_KEEPALIVE void zr_text(const char* utf8) {
  if (!running) return;
  for (const platform::KeyEvent& key : platform::web::mapText(utf8, lastShift)) pendingKeys.push_back(key);
}

// A press from one of the page's own keys (Enter, Esc, Ctrl+Break).
EMSCRIPTEN_KEEPALIVE void zr_press(int character, int scanCode, int shift) {
  if (!running) return;
  pendingKeys.push_back({static_cast<uint8_t>(character), static_cast<uint8_t>(scanCode), static_cast<uint8_t>(shift)});
}

}  // extern "C"

#include "platform/sdl/sdl_platform.h"

#include <SDL2/SDL.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/sdl/private/key_mapping.h"
#include "platform/shared/keys/text_keys.h"
#include "platform/sdl/private/screenshot.h"
#include "platform/sdl/private/window_platform.h"
#include "platform/shared/system/system.h"

namespace platform::sdl {

namespace {

// Signal handlers can reach nothing but a flag of this kind and a write to a pipe; the event loop
// reads the flag, and the pipe's byte wakes the thread that ends the event wait (SDL's wait on the
// display goes on through a signal).
volatile std::sig_atomic_t signalled = 0;
int wakePipe[2] = {-1, -1};
constexpr char kSignalled = 's';
constexpr char kStop = 'x';

void onSignal() {
  signalled = 1;
  const int saved = errno;
  if (wakePipe[1] >= 0) {
    const ssize_t written = write(wakePipe[1], &kSignalled, 1);
    (void)written;  // a full pipe has a wake-up in it already
  }
  errno = saved;
}

// Pushes an event (which ends the event wait) for each signal, until told to stop.
void wakeOnSignals() {
  for (;;) {
    char byte = 0;
    const ssize_t got = read(wakePipe[0], &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || byte == kStop) return;
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
  }
}

// The longest event wait: nothing needs the program before its deadlines, and a signal wakes it.
constexpr int64_t kLongestWaitMicros = 1'000'000;
// The longest wait while paused.
constexpr int kPausedWaitMs = 1000;

// SDL's Windows video driver ends its event wait with a window timer, which Windows makes wait at
// least 10 ms; and after every message that is no event of SDL's it sets one anew for the time
// left, so that even a long wait can end up to 10 ms late. There an SDL timer ends the wait on time.
bool needsWaitTimer() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "windows") == 0;
}

Uint32 SDLCALL endEventWait(Uint32 /*intervalMs*/, void* /*unused*/) {
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
  return 0;  // once
}

int64_t startOfDayMicros() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const std::tm local = system::localTime(seconds);
  const auto sinceSecond =
      std::chrono::duration_cast<std::chrono::microseconds>(now - std::chrono::system_clock::from_time_t(seconds));
  return ((int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + local.tm_sec) * 1000000 + sinceSecond.count();
}

}  // namespace

WindowPlatform::WindowPlatform(std::unique_ptr<Window> window, int volume)
    : window_(std::move(window)),
      start_(Clock::now()),
      startOfDayMicros_(startOfDayMicros()),
      waitTimer_(needsWaitTimer()) {
  signalled = 0;
  if (system::openWakePipe(wakePipe)) {
    signalWaker_ = std::thread(wakeOnSignals);
  } else {
    wakePipe[0] = wakePipe[1] = -1;
  }
  system::catchStopRequests(onSignal);
  SDL_StartTextInput();
  audio_ = AudioOutput::open(volume);
}

WindowPlatform::~WindowPlatform() {
  audio_.reset();
  window_.reset();
  system::releaseStopRequests();
  if (signalWaker_.joinable()) {
    const ssize_t written = write(wakePipe[1], &kStop, 1);
    (void)written;
    signalWaker_.join();
  }
  for (int& end : wakePipe) {
    if (end >= 0) close(end);
    end = -1;
  }
  SDL_Quit();
}

int64_t WindowPlatform::elapsedMicros() const {
  // The program's time stands still while it is paused.
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_ - pausedFor_).count();
}

int64_t WindowPlatform::clockMicros() { return startOfDayMicros_ + elapsedMicros(); }

void WindowPlatform::pollKeys(KeySink& sink) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
  while (!keys_.empty()) {
    const KeyEvent key = keys_.front();
    keys_.pop_front();
    sink.keyDown(key);
  }
}

void WindowPlatform::idle(const Wait& wait) {
  // A poll's events were taken and its picture shown in the poll itself.
  if (wait.poll) return;
  // A pass that changed the screen ends once it is shown (the poll showed it, or it is due within a
  // display period).
  if (pacer_.changedSinceWait() && !pacer_.changed()) return;
  const int64_t now = clockMicros();
  const int64_t untilWait = wait.untilMicros == Wait::kNever ? kLongestWaitMicros : wait.untilMicros - now;
  waitEvents(std::min({untilWait, kLongestWaitMicros, microsUntilRefresh(), microsUntilAudio()}));
}

void WindowPlatform::sleepMicros(int64_t micros) {
  const int64_t deadline = elapsedMicros() + micros;
  while (!quitting()) {
    const int64_t left = deadline - elapsedMicros();
    if (left <= 0) break;
    if (left < 1000) {
      // Below the event wait's millisecond grain.
      std::this_thread::sleep_for(std::chrono::microseconds(left));
      break;
    }
    // Whole milliseconds of the sleep, so that the rounded-up event wait never oversleeps it.
    waitEvents(std::min({left / 1000 * 1000, kLongestWaitMicros, microsUntilRefresh(), microsUntilAudio()}));
    // The console sleeps only while its sound player does not change, and queues nothing meanwhile:
    // what it reported is all there is up to now. The sound first: drawing can wait a moment.
    settledMicros_ = std::max(settledMicros_, clockMicros());
    if (audio_) audio_->feed(settledMicros_);
    refresh();
  }
}

void WindowPlatform::waitEvents(int64_t timeoutMicros) {
  SDL_Event event;
  // Every deadline here means "at or after": round up to the wait's millisecond grain, so that a
  // wait never ends just before its moment and comes back for nothing.
  const int timeoutMs = static_cast<int>(std::max<int64_t>((timeoutMicros + 999) / 1000, 0));
  const SDL_TimerID timer = waitTimer_ && timeoutMs > 0 ? SDL_AddTimer(timeoutMs, endEventWait, nullptr) : 0;
  if (SDL_WaitEventTimeout(&event, timeoutMs)) {
    handle(event);
    while (SDL_PollEvent(&event)) handle(event);
  }
  if (timer) SDL_RemoveTimer(timer);
}

void WindowPlatform::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_KEYDOWN: {
      if (!event.key.repeat) ++keyPresses_;
      lastKeyMod_ = event.key.keysym.mod;
      const KeyMapping mapping = mapKeyDown(event.key.keysym.scancode, event.key.keysym.sym, event.key.keysym.mod);
      if (mapping.action == KeyMapping::Action::Deliver) {
        keys_.push_back(mapping.key);
      } else if (mapping.action == KeyMapping::Action::ToggleFullscreen && !event.key.repeat) {
        window_->toggleFullscreen();
        redraw_ = true;
      } else if (mapping.action == KeyMapping::Action::Screenshot && !event.key.repeat) {
        takeScreenshot();
      } else if (mapping.action == KeyMapping::Action::Pause && !event.key.repeat) {
        pause();
      }
      // The letter of a window command may come as text too, and so may that of the key that
      // ended a pause; it is not the game's.
      commandKeyDown_ = mapping.action == KeyMapping::Action::Screenshot || mapping.action == KeyMapping::Action::Pause;
      break;
    }
    case SDL_MOUSEMOTION:
      window_->pointerMoved(event.motion.x, event.motion.y, elapsedMicros());
      break;
    case SDL_TEXTINPUT:
      if (commandKeyDown_) break;
      for (const KeyEvent& key : keys::textKeys(event.text.text, shiftBits(lastKeyMod_))) keys_.push_back(key);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED) {
        redraw_ = true;
      }
      break;
    default:
      break;
  }
}

int64_t WindowPlatform::microsUntilRefresh() const {
  const int64_t now = elapsedMicros();
  const int64_t due = pacer_.microsUntilDue(now, window_->refreshMicros(), redraw_);
  if (pacer_.changed() || redraw_) return due;
  return std::min({due, window_->microsUntilPointerRests(now), kLongestWaitMicros});
}

void WindowPlatform::refresh() {
  const int64_t now = elapsedMicros();
  window_->updatePointer(now);
  // A framebuffer replaced by a size change or a failed draw is drawn again too.
  if (window_->stale() && pacer_.frame()) redraw_ = true;
  const std::optional<refresh::Update> update = pacer_.take(now, window_->refreshMicros(), redraw_);
  if (!update) return;
  const picture::Rgb border = picture::paletteColour(pacer_.frame() ? pacer_.frame()->border : 0);
  if (update->kind == refresh::Update::Kind::Whole) {
    picture::compose(*pacer_.frame(), update->blinkVisible, update->cursorVisible, image_);
    window_->show(image_, border);
    if (trace_) trace_->shown(*pacer_.frame(), clockMicros());
  } else if (update->kind == refresh::Update::Kind::Rows && update->rows.first <= update->rows.last) {
    picture::composeTextRows(*pacer_.frame(), update->blinkVisible, update->cursorVisible, update->rows.first,
                             update->rows.last, image_);
    constexpr int kGlyphRows = picture::kImageHeight / kRows;
    window_->show(image_, border, (update->rows.first - 1) * kGlyphRows, update->rows.last * kGlyphRows);
  }
  // An exposed, resized or newly fullscreen window has lost what was drawn.
  if (redraw_) window_->redraw();
  redraw_ = false;
  if (!firstFrameReported_ && pacer_.frame()) {
    firstFrameReported_ = true;
    // For start-up measurements: the wall-clock moment of the first shown frame.
    if (std::getenv("ZR_REPORT_FIRST_FRAME")) {
      const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::system_clock::now().time_since_epoch());
      std::fprintf(stderr, "zelto-race: first frame at %lld\n", static_cast<long long>(wall.count()));
    }
  }
}

void WindowPlatform::present(const Frame& frame) {
  // The console presents only when the display memory changed; the poll's refreshDisplay shows
  // it, after the sound has been fed.
  pacer_.present(frame);
}

void WindowPlatform::refreshDisplay() { refresh(); }

int64_t WindowPlatform::soundFollowOnMicros() const { return audio_ ? AudioOutput::kFollowOnMicros : 0; }

void WindowPlatform::soundEvent(const SoundEvent& event) {
  if (audio_) audio_->play(event);
}

void WindowPlatform::feedAudio(int64_t settledMicros) {
  settledMicros_ = settledMicros;
  if (audio_) audio_->feed(settledMicros);
}

int64_t WindowPlatform::microsUntilAudio() {
  return audio_ ? std::min(audio_->microsUntilNeeded(clockMicros()), kLongestWaitMicros) : kLongestWaitMicros;
}

bool WindowPlatform::quitting() const { return quit_ || signalled != 0; }

std::optional<int> WindowPlatform::quitRequested() {
  if (quitting()) {
    audio_.reset();  // silent at once, while the program unwinds
    return 0;
  }
  return std::nullopt;
}

namespace {

// Keys that only change the others; a pause waits for a key of its own.
bool isModifier(SDL_Scancode scancode) {
  return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) || scancode == SDL_SCANCODE_CAPSLOCK ||
         scancode == SDL_SCANCODE_NUMLOCKCLEAR || scancode == SDL_SCANCODE_SCROLLLOCK || scancode == SDL_SCANCODE_MODE;
}

}  // namespace

void WindowPlatform::pause() {
  const Clock::time_point began = Clock::now();
  SDL_SetWindowTitle(window_->handle(), kPausedTitle);
  if (audio_) audio_->setPaused(true);
  // Nothing of the program runs here: its clock, its waits and its sound stand still until the
  // next key, which goes no further. The window still answers an expose, a resize or the close button.
  bool resumed = false;
  SDL_Event event;
  while (!resumed && !quitting()) {
    if (SDL_WaitEventTimeout(&event, kPausedWaitMs)) {
      do {
        if (event.type == SDL_KEYDOWN) {
          resumed = !event.key.repeat && !isModifier(event.key.keysym.scancode);
        } else if (event.type != SDL_TEXTINPUT) {
          handle(event);
        }
      } while (!resumed && SDL_PollEvent(&event));
    }
    if (redraw_ || window_->stale()) {
      window_->redraw();
      redraw_ = false;
    }
  }
  pausedFor_ += Clock::now() - began;
  SDL_SetWindowTitle(window_->handle(), kTitle);
  if (audio_) audio_->setPaused(false);
}

void WindowPlatform::takeScreenshot() {
  if (!pacer_.frame()) return;
  std::string error;
  const std::string path = saveScreenshot(*pacer_.frame(), error);
  if (path.empty()) {
    std::fprintf(stderr, "zelto-race: the picture could not be saved: %s\n", error.c_str());
  } else {
    std::fprintf(stderr, "zelto-race: picture saved as %s\n", path.c_str());
  }
}

void WindowPlatform::showLastScreen(int64_t micros) {
  audio_.reset();
  const uint64_t pressesBefore = keyPresses_;
  const int64_t deadline = elapsedMicros() + micros;
  // Blocks on the event queue; the display is refreshed as in any wait (an expose, a resize).
  for (int64_t left = micros; left > 0 && !quitting() && keyPresses_ == pressesBefore;
       left = deadline - elapsedMicros()) {
    refresh();
    waitEvents(std::max<int64_t>(std::min({left, kLongestWaitMicros, microsUntilRefresh()}), 1000));
  }
  keys_.clear();
}

picture::Image WindowPlatform::capture(bool blinkVisible, bool cursorVisible) {
  if (pacer_.frame()) {
    picture::compose(*pacer_.frame(), blinkVisible, cursorVisible, image_);
    window_->show(image_, picture::paletteColour(pacer_.frame()->border));
    // The next refresh shows the true phases again.
    pacer_.present(*pacer_.frame());
  }
  return window_->capture();
}

std::unique_ptr<Platform> openWindow(const WindowOptions& options, const picture::Image* icon) {
  // Our own handlers end the program through quitRequested, from any wait.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::unique_ptr<Window> window = Window::open(options, icon);
  if (!window) {
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<WindowPlatform>(std::move(window), options.volume);
}

}  // namespace platform::sdl

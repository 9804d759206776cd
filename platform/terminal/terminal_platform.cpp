#include "platform/terminal/terminal_platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>

#include "platform/shared/picture/frame_trace.h"
#include "platform/shared/picture/picture.h"
#include "platform/shared/refresh/refresh_pacer.h"
#include "platform/terminal/private/cell_writer.h"
#include "platform/terminal/private/key_decoder.h"
#include "platform/terminal/private/race_picture.h"
#include "platform/terminal/private/screen_cells.h"
#include "platform/terminal/private/speaker_opening.h"
#include "platform/terminal/private/terminal_device.h"

namespace platform::terminal {

namespace {

using Clock = std::chrono::steady_clock;

// Changes of the display memory are written at most this often: a key's echo is never held long,
// and a screen drawn row by row goes out in a few writes rather than one a row.
constexpr int64_t kRefreshMicros = 8'000;
// The longest wait: signals wake it earlier.
constexpr int64_t kLongestWaitMicros = 1'000'000;
// How long the terminal has to answer the questions asked at the start.
constexpr int64_t kAnswerMicros = 500'000;
// Keys kept for the program between two polls; the console's own buffer is smaller.
constexpr size_t kMostKeys = 64;
// Sound kept for the speaker while it opens.
constexpr size_t kMostEarlySound = 1024;

int64_t startOfDayMicros() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceSecond =
      std::chrono::duration_cast<std::chrono::microseconds>(now - std::chrono::system_clock::from_time_t(seconds));
  return ((int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + local.tm_sec) * 1000000 + sinceSecond.count();
}

ColourDepth colourDepth() {
  const char* colourTerm = std::getenv("COLORTERM");
  const std::string term = std::getenv("TERM") ? std::getenv("TERM") : "";
  if (colourTerm && (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0)) {
    return ColourDepth::Direct;
  }
  if (term.find("direct") != std::string::npos) return ColourDepth::Direct;
  if (term.find("256") != std::string::npos) return ColourDepth::Indexed256;
  return ColourDepth::Standard16;
}

class TerminalPlatform : public Platform {
 public:
  TerminalPlatform(const TerminalOptions& options, std::unique_ptr<TerminalDevice> device)
      : options_(options),
        device_(std::move(device)),
        decoder_(std::getenv("TERM")),
        writer_(colourDepth()),
        start_(Clock::now()),
        startOfDayMicros_(startOfDayMicros()) {
    if (options.openSpeaker) {
      opening_ = std::make_unique<SpeakerOpening>(options.openSpeaker, [device = device_.get()] { device->wake(); });
    } else {
      sayNoSpeaker();
    }
    askTheTerminal();
    holdWhileTooSmall();
  }

  int64_t clockMicros() override { return clockMicrosNow(); }

  void pollKeys(KeySink& sink) override {
    service();
    takeSpeakerOnceOpen();
    readInput();
    flushIfDue();
    if (pauseAsked_) pause();
    while (!keys_.empty()) {
      const KeyEvent key = keys_.front();
      keys_.pop_front();
      sink.keyDown(key);
    }
  }

  void idle(const Wait& wait) override {
    service();
    takeSpeakerOnceOpen();
    if (wait.poll) return;
    // A pass that changed the screen ends once the change is shown, as it would at once on the
    // virtual clock: the next pass may change it again.
    if (pacer_.changedSinceWait() && !pacer_.changed()) return;
    const int64_t untilWait = wait.untilMicros == Wait::kNever ? kLongestWaitMicros : wait.untilMicros - clockMicros();
    waitFor(std::min({untilWait, kLongestWaitMicros, microsUntilRefresh(), microsUntilAudio()}));
  }

  void sleepMicros(int64_t micros) override {
    const int64_t deadline = elapsedMicros() + micros;
    for (int64_t left = micros; left > 0 && !quitting(); left = deadline - elapsedMicros()) {
      waitFor(std::min({left, microsUntilRefresh(), microsUntilAudio()}));
      // The console sleeps only while its sound player does not change: what it reported is all
      // there is up to now. The sound first: drawing can wait a moment.
      if (speaker_) speaker_->feed(settledMicros_ = std::max(settledMicros_, clockMicros()));
      service();
      takeSpeakerOnceOpen();
      refresh();
    }
  }

  void present(const Frame& frame) override { pacer_.present(frame); }

  void refreshDisplay() override {
    service();
    refresh();
  }

  void soundEvent(const SoundEvent& event) override {
    if (opening_) {
      if (earlySound_.size() < kMostEarlySound) earlySound_.push_back(event);
    } else if (speaker_) {
      speaker_->play(event);
    } else if (event.kind == SoundEvent::Kind::Bell) {
      device_->write("\a");  // without a speaker the terminal's bell stands in for beeps; tunes are silent
    }
  }

  void feedAudio(int64_t settledMicros) override {
    settledMicros_ = settledMicros;
    if (speaker_) speaker_->feed(settledMicros);
  }

  int64_t soundFollowOnMicros() const override { return options_.openSpeaker ? options_.speakerFollowOnMicros : 0; }

  std::optional<int> quitRequested() override {
    if (!quitting()) return std::nullopt;
    silence();  // at once, while the program unwinds
    return 0;
  }

  void showLastScreen(int64_t micros) override {
    silence();
    const int64_t deadline = elapsedMicros() + micros;
    keys_.clear();
    for (int64_t left = micros; left > 0 && !quitting() && keys_.empty(); left = deadline - elapsedMicros()) {
      refresh();
      waitFor(std::max<int64_t>(std::min(left, microsUntilRefresh()), 1000));
      service();
    }
    keys_.clear();
  }

 private:
  int64_t elapsedMicros() const {
    // The program's time stands still while it is paused, suspended or held for a small terminal.
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_ - heldFor_).count();
  }

  bool quitting() const { return device_->endSignal() != 0 || device_->gone(); }

  // The speaker once it is open, and the sound that came before it; or, where there is none, the
  // bells among that sound.
  void takeSpeakerOnceOpen() {
    if (!opening_ || !opening_->ended()) return;
    speaker_ = opening_->take();
    opening_.reset();
    if (!speaker_) sayNoSpeaker();
    for (const SoundEvent& event : earlySound_) soundEvent(event);
    earlySound_.clear();
    if (speaker_) speaker_->feed(settledMicros_);
  }

  void sayNoSpeaker() const {
    std::fputs("zelto-race: no sound device: the terminal's bell rings for beeps, and tunes are silent\n", stderr);
  }

  void silence() {
    opening_.reset();
    earlySound_.clear();
    speaker_.reset();
  }

  int64_t microsUntilAudio() const {
    return speaker_ ? std::min(speaker_->microsUntilNeeded(clockMicrosNow()), kLongestWaitMicros) : kLongestWaitMicros;
  }
  int64_t clockMicrosNow() const { return startOfDayMicros_ + elapsedMicros(); }

  // The cell size for pixel graphics, sixel and kitty support: asked once, the answers read as
  // they come; the device attributes come last from every terminal, so they end the wait.
  // A terminal that keeps its cell size to itself (xterm allows the question only with its window
  // operations, which are off as it comes) is measured by its size in pixels.
  void askTheTerminal() {
    std::string questions = "\x1b[16t";
    const std::string term = std::getenv("TERM") ? std::getenv("TERM") : "";
    const bool kitty = options_.graphics == GraphicsChoice::Auto || options_.graphics == GraphicsChoice::Kitty;
    // The Linux console would show the kitty question as text.
    if (kitty && term != "linux") questions += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    questions += "\x1b[c";
    device_->write(questions);
    const int64_t deadline = elapsedMicros() + kAnswerMicros;
    while (!attributesSeen_ && !quitting() && elapsedMicros() < deadline) {
      if (device_->wait(deadline - elapsedMicros())) readInput();
    }
    cellSizeFromPixels();
    switch (options_.graphics) {
      case GraphicsChoice::Auto:
        pictureKind_ = kittyAnswered_ ? PictureKind::Kitty : sixelListed_ ? PictureKind::Sixel : PictureKind::Blocks;
        break;
      case GraphicsChoice::Sixel: pictureKind_ = PictureKind::Sixel; break;
      case GraphicsChoice::Kitty: pictureKind_ = PictureKind::Kitty; break;
      case GraphicsChoice::Blocks: pictureKind_ = PictureKind::Blocks; break;
    }
    // Pixel graphics need the cell size; a terminal that does not tell it gets the blocks.
    if (pictureKind_ != PictureKind::Blocks && cellWidth_ == 0) pictureKind_ = PictureKind::Blocks;
  }

  void readInput() {
    const std::string bytes = device_->readAvailable();
    if (bytes.empty()) return;
    std::vector<TerminalInput> inputs;
    const bool waiting = decoder_.push(bytes, inputs);
    if (waiting && !decoderWaiting_) decoderSince_ = elapsedMicros();
    decoderWaiting_ = waiting;
    take(inputs);
  }

  void flushIfDue() {
    if (!decoderWaiting_ || elapsedMicros() - decoderSince_ < KeyDecoder::kEscapeWaitMicros) return;
    std::vector<TerminalInput> inputs;
    decoder_.flush(inputs);
    decoderWaiting_ = false;
    take(inputs);
  }

  void take(const std::vector<TerminalInput>& inputs) {
    for (const TerminalInput& input : inputs) {
      switch (input.kind) {
        case TerminalInput::Kind::Key:
          if (keys_.size() < kMostKeys) keys_.push_back(input.key);
          break;
        case TerminalInput::Kind::Pause: pauseAsked_ = true; break;
        case TerminalInput::Kind::CellSize:
          cellSizeAnswered_ = true;
          if (input.cellWidth != cellWidth_ || input.cellHeight != cellHeight_) redraw_ = true;
          cellWidth_ = input.cellWidth;
          cellHeight_ = input.cellHeight;
          break;
        case TerminalInput::Kind::Attributes:
          attributesSeen_ = true;
          sixelListed_ = input.sixel;
          break;
        case TerminalInput::Kind::KittyGraphics: kittyAnswered_ = true; break;
      }
    }
  }

  // The cell size from the text area's pixels, where the terminal did not answer the question for
  // it. xterm's pixels include its inner border, a few pixels that the whole division leaves out.
  void cellSizeFromPixels() {
    if (cellSizeAnswered_ || device_->pixelWidth() == 0 || device_->pixelHeight() == 0) return;
    const int width = device_->pixelWidth() / device_->columns();
    const int height = device_->pixelHeight() / device_->rows();
    if (width != cellWidth_ || height != cellHeight_) redraw_ = true;
    cellWidth_ = width;
    cellHeight_ = height;
  }

  // Waits up to `micros` for input or a signal, and reads what came.
  void waitFor(int64_t micros) {
    if (decoderWaiting_) micros = std::min(micros, decoderSince_ + KeyDecoder::kEscapeWaitMicros - elapsedMicros());
    if (device_->wait(std::max<int64_t>(micros, 0))) readInput();
    flushIfDue();
  }

  // What signals asked: a new size, Ctrl+Z; and the hold while the terminal is too small.
  void service() {
    if (device_->takeSuspend()) {
      const Clock::time_point began = Clock::now();
      if (speaker_) speaker_->setPaused(true);
      device_->suspend();
      if (speaker_) speaker_->setPaused(false);
      heldFor_ += Clock::now() - began;
      redraw_ = true;
    }
    if (device_->takeResize()) {
      redraw_ = true;
      // A new size may come with a new font.
      if (pictureKind_ != PictureKind::Blocks) device_->write("\x1b[16t");
      cellSizeFromPixels();
    }
    holdWhileTooSmall();
  }

  bool fits() const { return device_->columns() >= kScreenColumns && device_->rows() >= kRows; }

  // A terminal smaller than the screen shows only the request for 80 x 25, and the program waits,
  // its clock standing still, until the terminal is large enough; keys typed meanwhile are lost.
  void holdWhileTooSmall() {
    if (fits() || quitting()) return;
    const Clock::time_point began = Clock::now();
    redraw_ = true;
    while (!fits() && !quitting()) {
      if (redraw_) {
        grid_.resize(device_->columns(), device_->rows());
        composeTooSmall(grid_);
        std::string out = "\x1b[0m\x1b[2J";
        writer_.forget();
        writer_.draw(grid_, CursorState{}, out);
        device_->write(out);
        redraw_ = false;
      }
      if (device_->wait(kLongestWaitMicros)) device_->readAvailable();
      if (device_->takeSuspend()) {
        device_->suspend();
        redraw_ = true;
      }
      if (device_->takeResize()) redraw_ = true;
    }
    heldFor_ += Clock::now() - began;
    keys_.clear();
    redraw_ = true;
  }

  // F12: the whole program waits for the next key, which goes no further; the terminal's title
  // says so where it has one.
  void pause() {
    pauseAsked_ = false;
    const Clock::time_point began = Clock::now();
    device_->write("\x1b[22;0t\x1b]2;Zelto Race (in pausa)\a");
    if (speaker_) speaker_->setPaused(true);
    keys_.clear();
    while (keys_.empty() && !pauseAsked_ && !quitting()) {
      waitFor(kLongestWaitMicros);
      service();
      if (redraw_) refresh();
    }
    keys_.clear();
    pauseAsked_ = false;
    device_->write("\x1b[23;0t");
    if (speaker_) speaker_->setPaused(false);
    heldFor_ += Clock::now() - began;
  }

  int64_t microsUntilRefresh() const {
    if (redraw_ && pacer_.frame()) return 0;
    return std::min(pacer_.microsUntilDue(elapsedMicros(), kRefreshMicros), kLongestWaitMicros);
  }

  void refresh() {
    if (!pacer_.frame()) return;
    // A redraw (a resize, fg) goes out at once; the cursor's phase is the terminal's own, so a
    // turn of it changes no cell and writes nothing.
    const auto update = pacer_.take(elapsedMicros(), redraw_ ? 0 : kRefreshMicros, redraw_);
    if (!update) return;
    const bool blink = update->blinkVisible;
    const Frame& frame = *pacer_.frame();
    const bool pixels = frame.mode == ScreenMode::Graphics && pictureKind_ != PictureKind::Blocks;
    std::string out;
    // Pixel graphics stay on the terminal until the screen is erased.
    if (redraw_ || (pixelsShown_ && !pixels)) {
      picture_.forget(out);
      out += "\x1b[0m\x1b[2J";
      writer_.forget();
    }
    if (grid_.columns != device_->columns() || grid_.rows != device_->rows()) {
      grid_.resize(device_->columns(), device_->rows());
    }
    fillMargins(frame, grid_);
    if (frame.mode == ScreenMode::Text) {
      composeText(frame, blink, grid_, fullWidth_);
    } else if (pixels) {
      composeGraphicsBackground(frame, grid_);
    } else {
      picture_.drawBlocks(frame, grid_);
    }
    writer_.draw(grid_, cursorOf(frame, grid_), out);
    if (pixels) {
      picture_.drawPixels(pictureKind_, frame, grid_, cellWidth_, cellHeight_, out);
      writer_.cursorMoved();
      const CursorState cursor = cursorOf(frame, grid_);
      if (cursor.visible) writer_.draw(grid_, cursor, out);
    }
    pixelsShown_ = pixels;
    device_->write(out);
    if (trace_ && update->kind == refresh::Update::Kind::Whole) trace_->shown(frame, clockMicros());
    redraw_ = false;
    if (!firstFrameReported_) {
      firstFrameReported_ = true;
      // For start-up measurements: the wall-clock moment of the first full screen written.
      if (std::getenv("ZR_REPORT_FIRST_FRAME")) {
        const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        std::fprintf(stderr, "zelto-race: first frame at %lld\n", static_cast<long long>(wall.count()));
      }
    }
  }

  TerminalOptions options_;
  std::unique_ptr<TerminalDevice> device_;
  std::unique_ptr<sound::Speaker> speaker_;
  std::unique_ptr<SpeakerOpening> opening_;  // while the speaker opens
  std::vector<SoundEvent> earlySound_;        // what came meanwhile
  int64_t settledMicros_ = 0;  // the sound player has reported everything that starts by then
  KeyDecoder decoder_;
  CellWriter writer_;
  RacePicture picture_;
  Grid grid_;
  std::deque<KeyEvent> keys_;
  bool decoderWaiting_ = false;
  int64_t decoderSince_ = 0;
  bool pauseAsked_ = false;

  PictureKind pictureKind_ = PictureKind::Blocks;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  bool cellSizeAnswered_ = false;  // the terminal told its cell size, which then stands over its pixels
  bool attributesSeen_ = false;
  bool sixelListed_ = false;
  bool kittyAnswered_ = false;

  refresh::RefreshPacer pacer_;
  std::unique_ptr<picture::FrameTrace> trace_ = picture::FrameTrace::fromEnvironment();  // for the real-time tests
  bool redraw_ = true;  // the terminal's screen is not known: everything is written again
  // The Linux console's fonts have no full-width forms.
  const bool fullWidth_ = !std::getenv("TERM") || std::strcmp(std::getenv("TERM"), "linux") != 0;
  bool pixelsShown_ = false;
  bool firstFrameReported_ = false;

  Clock::time_point start_;
  Clock::duration heldFor_{};
  int64_t startOfDayMicros_ = 0;
};

}  // namespace

std::unique_ptr<Platform> openTerminal(const TerminalOptions& options) {
  auto device = std::make_unique<TerminalDevice>();
  std::string why;
  if (!device->open(why)) {
    std::fprintf(stderr, "zelto-race: %s\n", why.c_str());
    return nullptr;
  }
  return std::make_unique<TerminalPlatform>(options, std::move(device));
}

}  // namespace platform::terminal

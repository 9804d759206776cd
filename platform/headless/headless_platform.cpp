#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/headless/dumps.h"
#include "platform/headless/screen_search.h"
#include "platform/headless/script.h"
#include "platform/shared/picture/frame_trace.h"
#include "platform/shared/picture/picture.h"
#include "platform/shared/png/png_writer.h"
#include "platform/scan_codes.h"

namespace platform::headless {

namespace {

constexpr int64_t kMicrosPerPoll = 1000;
constexpr int64_t kMicrosPerClockReading = 1000;

// A stream with no buffer: what goes in is dropped.
std::ostream& nowhere() {
  static std::ostream stream(nullptr);
  return stream;
}

int64_t addSaturated(int64_t a, int64_t b) {
  if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
  return a + b;
}

}  // namespace

struct HeadlessPlatform::Impl {
  Impl(std::shared_ptr<const Script> s, int64_t startMicros, std::ostream& o, std::ostream& e)
      : script(std::move(s)), start(startMicros), clock(startMicros), out(o), err(e) {
    for (size_t i = 0; i < commandCount(); ++i)
      if (script->commands[i].kind == Command::Kind::Sound) soundCommandsEnd = i + 1;
  }

  std::shared_ptr<const Script> script;
  int64_t start;
  int64_t clock;
  std::ostream& out;
  std::ostream& err;
  std::function<std::string()> stateProvider;
  const Frame* frame = nullptr;  // the display memory, once presented
  std::unique_ptr<picture::FrameTrace> trace;  // every screen presented, for the real-time tests
  std::vector<SoundEvent> sounds;  // since the last `sound`
  size_t next = 0;                 // the next command of the script
  int64_t dueMicros = 0;           // when it is due, as time since the run began
  std::optional<int> status;
  bool clockOnly = false;  // no script at all: the run is never ended from here
  bool following = false;  // the clock is set from outside (replays)
  uint64_t presents = 0;  // how often the display memory was presented (it changed)
  // The `until` last looked at, and at which present: the screen is searched again only after a change.
  size_t untilSearched = SIZE_MAX;
  uint64_t untilSearchedAt = 0;

  // What the script runner has done, to tell a pass that changed something from one that did not.
  struct Progress {
    size_t next;
    int64_t dueMicros;
    uint64_t presents;
    uint64_t keys;
    size_t untilSearched;
    uint64_t untilSearchedAt;
    bool operator==(const Progress&) const = default;
  };
  Progress progress() const { return {next, dueMicros, presents, keysDelivered, untilSearched, untilSearchedAt}; }
  uint64_t keysDelivered = 0;

  // The clock jump: the waiting code's last passes, between two idles.
  bool jumps = true;
  int64_t jumpedMicros = 0;
  int64_t lastIdleClock = 0;
  bool idledBefore = false;
  int64_t lastPassMicros = 0;
  int64_t lastUntilMicros = 0;
  Progress lastProgress{};
  bool lastPassClean = false;

  // The earliest time since the run began at which a poll can find the script's next command
  // to do something; INT64_MAX when nothing is to come but the waiting code itself.
  int64_t nextScriptEvent() const {
    if (next >= commandCount()) return dueMicros;  // the run ends then
    if (dueMicros > elapsed()) return dueMicros;
    const Command& command = script->commands[next];
    if (command.kind != Command::Kind::Until) return elapsed();  // held back by a key: runs at the next poll
    // An `until` held back by a key in the same poll has not looked at the screen yet.
    if (untilSearched != next || untilSearchedAt != presents) return elapsed();
    return addSaturated(addSaturated(dueMicros, command.micros), 1);  // when it gives up
  }

  // Passes over the waiting code's passes while they repeat: after two passes alike (the same
  // length, the same deadline, nothing done by the script, no key, no change of the screen),
  // the ones to come are alike too until the wait's deadline or the script's next event, so the
  // clock moves over all but the last two of them at once, exactly as polling through them would.
  void idle(const Wait& wait) {
    const Progress now = progress();
    const int64_t pass = clock - lastIdleClock;
    const bool clean = jumps && wait.repeats && idledBefore && !status && now == lastProgress &&
                       wait.untilMicros == lastUntilMicros;
    const bool alike = clean && lastPassClean && pass == lastPassMicros && pass > 0;
    lastPassClean = clean;
    lastPassMicros = pass;
    lastUntilMicros = wait.untilMicros;
    lastProgress = now;
    idledBefore = true;
    if (alike) {
      int64_t limit = nextScriptEvent();
      if (wait.untilMicros != Wait::kNever) limit = std::min(limit, wait.untilMicros - start);
      if (limit != std::numeric_limits<int64_t>::max()) {
        const int64_t passes = (limit - elapsed()) / pass - 2;
        if (passes > 0) {
          clock += passes * pass;
          jumpedMicros += passes * pass;
        }
      }
    }
    lastIdleClock = clock;
  }

  int64_t elapsed() const { return clock - start; }
  // Before the first present, a blank screen: a constant, so that a run that never dumps one
  // touches none of its pages.
  const Frame& shown() const {
    static constexpr Frame kBlank{};
    return frame ? *frame : kBlank;
  }
  size_t commandCount() const { return script ? script->commands.size() : 0; }

  // Sound events are kept only while a `sound` command is still to come.
  bool soundWanted() const { return next < soundCommandsEnd; }
  size_t soundCommandsEnd = 0;  // one past the last `sound` command

  bool screenContains(const std::string& needle) { return search.contains(shown(), needle); }
  ScreenSearch search;

  bool untilFound(const Command& command) {
    if (untilSearched == next && untilSearchedAt == presents) return false;
    untilSearched = next;
    untilSearchedAt = presents;
    return command.untilCodes && screenContains(*command.untilCodes);
  }

  std::string where(const Command& command) const { return " (script line " + std::to_string(command.line) + ")"; }

  // Runs an output command; returns false when the run must stop.
  bool output(const Command& command) {
    switch (command.kind) {
      case Command::Kind::Screen:
        dumpScreen(shown(), elapsed(), out);
        break;
      case Command::Kind::Attrs:
        dumpAttributes(shown(), out);
        break;
      case Command::Kind::Pixels:
        if (shown().mode != ScreenMode::Graphics) {
          err << "zelto-race: pixels: the text screen has no pixels" << where(command) << '\n';
          return true;
        }
        dumpPixels(shown(), out);
        break;
      case Command::Kind::Png: {
        picture::Image image;
        picture::compose(shown(), true, true, image);
        std::string why;
        if (!picture::writePng(command.text, image, why)) {
          err << "zelto-race: png " << command.text << ": " << why << where(command) << '\n';
          status = kStatusPngFailed;
          return false;
        }
        break;
      }
      case Command::Kind::Sound:
        for (const SoundEvent& event : sounds) dumpSoundEvent(event, event.atMicros - start, out);
        sounds.clear();
        break;
      case Command::Kind::State:
        if (!stateProvider) {
          err << "zelto-race: state: no game state to show" << where(command) << '\n';
          return true;
        }
        dumpStateLines(stateProvider(), out);
        break;
      default:
        break;
    }
    out.flush();
    return true;
  }

  // `key pause`: the program stands still, as if the machine had stopped it between two steps.
  // The commands that follow run at once on the still screen, up to the next key, which resumes
  // and is not delivered; neither key nor the waits between them take any time, so the program
  // cannot tell the pause from no pause at all.
  void holdPaused() {
    for (; next < commandCount() && !status; ++next) {
      const Command& command = script->commands[next];
      switch (command.kind) {
        case Command::Kind::Key:
          ++next;
          return;
        case Command::Kind::Wait:
          break;
        case Command::Kind::Until:
          // The screen cannot change before the pause ends.
          if (!command.untilCodes || !screenContains(*command.untilCodes)) {
            err << "zelto-race: until \"" << command.text << "\": not on the screen of the pause" << where(command)
                << '\n';
            status = kStatusUntilTimedOut;
          }
          break;
        case Command::Kind::Quit:
          status = 0;
          return;
        default:
          if (!output(command)) return;
          break;
      }
    }
  }

  static bool isPause(const KeyEvent& key) { return key.character == 0 && key.scanCode == scan::kPause; }

  // Runs every command whose time has come. Commands that look at the screen wait for a later
  // poll once a key went down in this one, so that they see what the program made of it.
  void run(KeySink& sink) {
    bool delivered = false;
    while (next < commandCount()) {
      const Command& command = script->commands[next];
      if (dueMicros > elapsed()) return;
      switch (command.kind) {
        case Command::Kind::Key:
          if (isPause(command.key)) {
            // After the program has seen the keys before it.
            if (delivered) return;
            ++next;
            holdPaused();
            continue;
          }
          sink.keyDown(command.key);
          delivered = true;
          ++keysDelivered;
          dueMicros = addSaturated(dueMicros, kKeyIntervalMicros);
          break;
        case Command::Kind::Wait:
          dueMicros = addSaturated(dueMicros, command.micros);
          break;
        case Command::Kind::Until:
          if (delivered) return;
          if (!untilFound(command)) {
            if (elapsed() - dueMicros > command.micros) {
              err << "zelto-race: until \"" << command.text << "\": not on the screen after "
                  << secondsText(command.micros) << " s" << where(command) << '\n';
              status = kStatusUntilTimedOut;
            }
            return;
          }
          dueMicros = elapsed();
          break;
        case Command::Kind::Quit:
          status = 0;
          return;
        default:
          if (delivered) return;
          if (!output(command)) return;
          break;
      }
      ++next;
    }
    if (dueMicros <= elapsed() && !following) status = 0;
  }
};

HeadlessPlatform::HeadlessPlatform(std::shared_ptr<const Script> script, int64_t startOfDayMicros, std::ostream& out,
                                   std::ostream& err)
    : impl_(std::make_unique<Impl>(std::move(script), startOfDayMicros, out, err)) {
  impl_->trace = picture::FrameTrace::fromEnvironment();
}

HeadlessPlatform::HeadlessPlatform(int64_t startOfDayMicros)
    : impl_(std::make_unique<Impl>(nullptr, startOfDayMicros, nowhere(), nowhere())) {
  impl_->clockOnly = true;
}

HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::setStateProvider(std::function<std::string()> provider) { impl_->stateProvider = std::move(provider); }

int64_t HeadlessPlatform::clockMicros() {
  int64_t now = impl_->clock;
  if (!impl_->following) impl_->clock += kMicrosPerClockReading;
  return now;
}

void HeadlessPlatform::pollKeys(KeySink& sink) {
  if (!impl_->following) impl_->clock += kMicrosPerPoll;
  if (!impl_->clockOnly && !impl_->status) impl_->run(sink);
}

// Virtual time passes only through polls, clock readings and sleeps, and by jumps over passes
// that polling would go through without any change.
void HeadlessPlatform::idle(const Wait& wait) {
  if (!impl_->following) impl_->idle(wait);
}

void HeadlessPlatform::setClockJumps(bool jumps) { impl_->jumps = jumps; }

int64_t HeadlessPlatform::jumpedMicros() const { return impl_->jumpedMicros; }

void HeadlessPlatform::sleepMicros(int64_t micros) {
  if (micros > 0 && !impl_->following) impl_->clock = addSaturated(impl_->clock, micros);
}

// The display memory stays where it is, so remembering it is enough.
void HeadlessPlatform::present(const Frame& frame) {
  impl_->frame = &frame;
  ++impl_->presents;
  if (impl_->trace) impl_->trace->shown(frame, impl_->clock);
}

// Nothing is shown but the dumps, which read the display memory as it stands.
void HeadlessPlatform::refreshDisplay() {}

// No audio output: the sound entries are only kept for the `sound` dump.
void HeadlessPlatform::feedAudio(int64_t) {}

void HeadlessPlatform::soundEvent(const SoundEvent& event) {
  if (impl_->soundWanted()) impl_->sounds.push_back(event);
}

std::optional<int> HeadlessPlatform::quitRequested() { return impl_->status; }

int64_t HeadlessPlatform::elapsedMicros() const { return impl_->elapsed(); }

void HeadlessPlatform::followClock(int64_t micros) {
  impl_->following = true;
  impl_->clock = micros;
}

void HeadlessPlatform::runRemaining() {
  Impl& run = *impl_;
  for (; !run.status && run.next < run.commandCount(); ++run.next) {
    const Command& command = run.script->commands[run.next];
    if (command.kind == Command::Kind::Wait || command.kind == Command::Kind::Key) continue;
    if (command.kind == Command::Kind::Quit) break;
    if (command.kind == Command::Kind::Until) {
      if (command.untilCodes && run.screenContains(*command.untilCodes)) continue;
      run.err << "zelto-race: until \"" << command.text << "\": not on the last screen" << run.where(command) << '\n';
      run.status = kStatusUntilTimedOut;
      break;
    }
    if (!run.output(command)) break;
  }
}

}  // namespace platform::headless

// The terminal's speaker opens on a thread of its own: the first screen is written while it
// opens, the sound played meanwhile reaches it once it is open (or, where there is none, its bells
// ring the terminal's bell), and what is written to standard error meanwhile is held until the
// terminal is given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/terminal/terminal_platform.h"

namespace {

using platform::SoundEvent;

// Notes what it is given on `log`, one letter an entry: T a tone, R a rest, B the bell, F a feed.
class LoggingSpeaker : public platform::sound::Speaker {
 public:
  explicit LoggingSpeaker(std::string& log) : log_(log) {}
  void play(const SoundEvent& event) override {
    log_ += event.kind == SoundEvent::Kind::Tone ? 'T' : event.kind == SoundEvent::Kind::Rest ? 'R' : 'B';
  }
  void feed(int64_t) override { log_ += 'F'; }
  int64_t microsUntilNeeded(int64_t) const override { return platform::Wait::kNever; }
  int64_t followOnMicros() const override { return 5000; }
  void setPaused(bool) override {}

 private:
  std::string& log_;
};

struct PtyRun {
  std::string written;  // to the terminal, standard error included
  std::string log;      // the speaker's, and how the opening went
};

// On a pseudo-terminal: the platform, a tone, a rest and the bell played, the first screen shown
// and only then the speaker's opening let through (`device`: it finds one), a tone after it, and
// the passes of the program until the speaker has its sound.
PtyRun playWhileTheSpeakerOpens(bool device) {
  int release[2];
  int logPipe[2];
  if (pipe(release) != 0 || pipe(logPipe) != 0) return {};
  struct winsize size {};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    std::string log;
    platform::terminal::TerminalOptions options;
    options.graphics = platform::terminal::GraphicsChoice::Blocks;
    options.speakerFollowOnMicros = 5000;
    options.openSpeaker = [&]() -> platform::sound::Speaker* {
      struct pollfd fd {release[0], POLLIN, 0};
      if (poll(&fd, 1, 5000) <= 0) log += "(the first screen waited on the speaker)";
      return device ? new LoggingSpeaker(log) : nullptr;
    };
    {
      auto terminal = platform::terminal::openTerminal(options);
      if (!terminal) _exit(2);
      const int64_t now = terminal->clockMicros();
      terminal->soundEvent({SoundEvent::Kind::Tone, 440, 2, now});
      terminal->soundEvent({SoundEvent::Kind::Rest, 0, 1, now + 1000});
      terminal->soundEvent({SoundEvent::Kind::Bell, 0, 0, now + 2000});
      platform::Frame frame;
      for (int column = 1; column <= 5; ++column) frame.cell(1, column).character = static_cast<uint8_t>("Primo"[column - 1]);
      terminal->present(frame);
      terminal->refreshDisplay();
      std::fputs("zelto-race: held\n", stderr);
      if (write(release[1], "r", 1) != 1) _exit(3);
      // The passes of a program that waits, which the opening's end wakes: up to 5 s with a
      // speaker, until it is fed; half a second without one.
      const int64_t deadline = terminal->clockMicros() + (device ? 5'000'000 : 500'000);
      while (log.find('F') == std::string::npos && terminal->clockMicros() < deadline) {
        terminal->idle({.untilMicros = std::min(deadline, terminal->clockMicros() + 100'000)});
      }
      terminal->soundEvent({SoundEvent::Kind::Tone, 880, 1, terminal->clockMicros()});
    }
    if (write(logPipe[1], log.data(), log.size()) < 0) _exit(4);
    _exit(0);
  }
  close(release[0]);
  close(release[1]);
  close(logPipe[1]);
  PtyRun run;
  char buffer[4096];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    struct pollfd fd {master, POLLIN, 0};
    if (poll(&fd, 1, 1000) <= 0) continue;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // the child ended and closed the terminal
    const std::string bytes(buffer, static_cast<size_t>(got));
    run.written += bytes;
    // The device attributes end the platform's questions.
    if (bytes.find("\x1b[c") != std::string::npos && write(master, "\x1b[?62;22c", 9) < 0) break;
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  for (ssize_t got; (got = read(logPipe[0], buffer, sizeof buffer)) > 0;) run.log.append(buffer, static_cast<size_t>(got));
  close(logPipe[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  return run;
}

// Where a piece of what was written is, or npos.
size_t at(const PtyRun& run, const std::string& piece) { return run.written.find(piece); }

constexpr char kGivenBack[] = "\x1b[?1049l";

TEST(TerminalSound, TheSoundPlayedWhileTheSpeakerOpensReachesItOnceOpen) {
  const PtyRun run = playWhileTheSpeakerOpens(true);
  // The early entries in their order, then a feed; the later tone straight to the speaker.
  EXPECT_EQ(run.log.substr(0, 4), "TRBF");
  EXPECT_NE(run.log.find('T', 4), std::string::npos) << run.log;
  ASSERT_NE(at(run, "Primo"), std::string::npos);
  EXPECT_EQ(at(run, "\a"), std::string::npos) << "the bell went to the terminal";
  // Standard error only once the terminal is given back.
  EXPECT_GT(at(run, "zelto-race: held"), at(run, kGivenBack));
  EXPECT_EQ(at(run, "no sound device"), std::string::npos);
}

TEST(TerminalSound, WithoutASpeakerTheEarlyBellRingsTheTerminalsBell) {
  const PtyRun run = playWhileTheSpeakerOpens(false);
  EXPECT_EQ(run.log, "");
  ASSERT_NE(at(run, "Primo"), std::string::npos);
  ASSERT_NE(at(run, "\a"), std::string::npos) << "the early bell did not ring";
  EXPECT_GT(at(run, "\a"), at(run, "Primo"));
  EXPECT_EQ(run.written.find('\a', at(run, "\a") + 1), std::string::npos) << "tones rang the bell";
  // Said once, where it can be read: after the terminal is given back.
  EXPECT_GT(at(run, "no sound device"), at(run, kGivenBack));
  EXPECT_GT(at(run, "zelto-race: held"), at(run, kGivenBack));
}

}  // namespace

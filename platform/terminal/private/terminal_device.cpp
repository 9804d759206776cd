#include "platform/terminal/private/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>

namespace platform::terminal {

namespace {

// The alternate screen, no automatic wrap at the right edge, no cursor until one is shown.
constexpr char kTake[] = "\x1b[?1049h\x1b[?7l\x1b[?25l";
// Default colours, the terminal's own cursor shape, the cursor shown, wrapping, the screen before.
constexpr char kGiveBack[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

// What the signal handlers may reach: flags, the wake-up pipe and the terminal's saved modes.
volatile std::sig_atomic_t endSignalled = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t suspendAsked = 0;
volatile std::sig_atomic_t continued = 0;  // SIGCONT came after the last Ctrl+Z
volatile std::sig_atomic_t modesTaken = 0;
int wakePipe[2] = {-1, -1};
struct termios savedModes {};
// Standard error as it was, and the file that holds what is written to it meanwhile (-1: not held).
int savedStderr = -1;
int heldStderr = -1;

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void wake() {
  const int saved = errno;
  const char byte = 's';
  const ssize_t written = ::write(wakePipe[1], &byte, 1);
  (void)written;  // a full pipe holds a wake-up already
  errno = saved;
}

void onEnd(int signal) {
  if (!endSignalled) endSignalled = signal;
  wake();
}

void onResize(int) {
  resized = 1;
  wake();
}

void onSuspend(int) {
  continued = 0;
  suspendAsked = 1;
  wake();
}

void onContinue(int) {
  continued = 1;
  wake();
}

// Standard error back where it was, and what it held written there (safe in a signal handler).
void releaseStderr() {
  if (heldStderr < 0) return;
  dup2(savedStderr, STDERR_FILENO);
  char buffer[4096];
  off_t at = 0;
  for (ssize_t got; (got = pread(heldStderr, buffer, sizeof buffer, at)) > 0; at += got) {
    if (::write(STDERR_FILENO, buffer, static_cast<size_t>(got)) < 0) break;
  }
  if (ftruncate(heldStderr, 0) != 0) return;
  lseek(heldStderr, 0, SEEK_SET);
}

// A crash gives the terminal back before the program dies of it as it would have.
void onCrash(int signal) {
  if (modesTaken) {
    const ssize_t written = ::write(STDOUT_FILENO, kGiveBack, sizeof kGiveBack - 1);
    (void)written;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
    releaseStderr();
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void handle(int signal, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

bool TerminalDevice::open(std::string& why) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    why = "standard input and output must be a terminal";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) {
    why = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    why = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  savedModes = saved_;
  holdStderr();
  endSignalled = 0;
  resized = 0;
  suspendAsked = 0;
  for (const int signal : kEndSignals) handle(signal, onEnd);
  for (const int signal : kCrashSignals) handle(signal, onCrash, SA_RESETHAND);
  handle(SIGWINCH, onResize, SA_RESTART);
  handle(SIGTSTP, onSuspend, SA_RESTART);
  handle(SIGCONT, onContinue, SA_RESTART);
  takeModes();
  readSize();
  return true;
}

TerminalDevice::~TerminalDevice() {
  giveBack();
  for (const int signal : kEndSignals) std::signal(signal, SIG_DFL);
  for (const int signal : kCrashSignals) std::signal(signal, SIG_DFL);
  std::signal(SIGWINCH, SIG_DFL);
  std::signal(SIGTSTP, SIG_DFL);
  std::signal(SIGCONT, SIG_DFL);
  for (int& end : wakePipe) {
    if (end >= 0) close(end);
    end = -1;
  }
  for (int* held : {&heldStderr, &savedStderr}) {
    if (*held >= 0) close(*held);
    *held = -1;
  }
}

void TerminalDevice::holdStderr() {
  if (!isatty(STDERR_FILENO)) return;
  std::FILE* file = std::tmpfile();
  if (!file) return;  // then it is written over the screen, which is drawn again on a resize
  heldStderr = fcntl(fileno(file), F_DUPFD_CLOEXEC, 3);
  std::fclose(file);
  savedStderr = heldStderr < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (savedStderr < 0 && heldStderr >= 0) {
    close(heldStderr);
    heldStderr = -1;
  }
}

void TerminalDevice::takeModes() {
  struct termios modes = saved_;
  // Keys one by one, unechoed; Ctrl+C and Ctrl+\ are the game's keys, Ctrl+Z still suspends;
  // Ctrl+S, Ctrl+Q, Ctrl+V and Ctrl+O reach the game too.
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  modes.c_lflag |= ISIG;
  modes.c_cc[VINTR] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT));
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &modes);
  modesTaken = 1;
  taken_ = true;
  write(kTake);
  if (heldStderr >= 0) dup2(heldStderr, STDERR_FILENO);
}

void TerminalDevice::giveBack() {
  if (!taken_) return;
  taken_ = false;
  write(kGiveBack);
  modesTaken = 0;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  releaseStderr();
}

void TerminalDevice::readSize() {
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
    pixelWidth_ = size.ws_xpixel;
    pixelHeight_ = size.ws_ypixel;
  }
}

void TerminalDevice::write(std::string_view bytes) {
  while (!bytes.empty() && !gone_) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      gone_ = true;  // the terminal hung up
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

std::string TerminalDevice::readAvailable() {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) gone_ = true;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
    if (static_cast<size_t>(got) < sizeof buffer) break;
  }
  return bytes;
}

bool TerminalDevice::wait(int64_t micros) {
  struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
  // Every deadline means "at or after": round up to poll's millisecond grain.
  const int timeout = micros < 0 ? -1 : static_cast<int>(std::min<int64_t>((micros + 999) / 1000, 1'000'000));
  if (poll(fds, 2, timeout) <= 0) return false;
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (::read(wakePipe[0], drain, sizeof drain) > 0) {
    }
  }
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) gone_ = true;
  return (fds[0].revents & POLLIN) != 0;
}

void TerminalDevice::wake() { platform::terminal::wake(); }

bool TerminalDevice::takeResize() {
  if (!resized) return false;
  resized = 0;
  readSize();
  return true;
}

bool TerminalDevice::takeSuspend() {
  if (!suspendAsked) return false;
  suspendAsked = 0;
  return true;
}

int TerminalDevice::endSignal() const { return endSignalled; }

void TerminalDevice::suspend() {
  // The rest of the job stops at once, the program only when it comes here; fg may have continued
  // the job before that, or while the program, no longer in the foreground, was stopped giving
  // the terminal's modes back. Then it goes on at once, and only draws again.
  if (!continued) {
    giveBack();
    if (!continued) {
      std::signal(SIGTSTP, SIG_DFL);
      std::raise(SIGTSTP);  // stopped here by the default action; fg goes on from here
      handle(SIGTSTP, onSuspend, SA_RESTART);
    }
  }
  continued = 0;
  takeModes();  // again: the shell may have set its own while the job was stopped
  readSize();
}

}  // namespace platform::terminal

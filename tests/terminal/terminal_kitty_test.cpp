// What the terminal front end sends a terminal with the kitty graphics protocol, taken as such a
// terminal takes it. The program replays a recorded race on a pseudo-terminal that answers its
// questions as kitty does; a small model of the protocol (KittyTerminal) decodes every picture
// sent (its payload, format, size and placement, the deletion of the one before) over a real
// terminal emulator's cells (libvterm). The race's picture must be the headless `png` of the same
// moment pixel for pixel, shown over no other picture, and none may be left once the race gives
// way to a text screen. The same checks fail on broken forms of what the program sent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared/picture/picture.h"
#include "tests/support/png_file.h"

namespace {

namespace fs = std::filesystem;
using picture::Rgb;

// A terminal of cells of `cellWidth` x `cellHeight` pixels that keeps the pictures of the kitty
// graphics protocol sent to it (transmitted directly, as RGB or RGBA, in base64 chunks), placed
// at the cursor and scaled to the cells asked for, over the cells' colours. What it does not
// model is a problem, never silently passed over. The cursor stays where a picture is placed:
// the front end moves it absolutely after every picture.
class KittyTerminal {
 public:
  struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    std::vector<bool> opaque;
  };
  struct Placement {
    int image = 0;
    int x = 0, y = 0;           // the terminal's pixel of its top left corner
    int width = 0, height = 0;  // as shown, in the terminal's pixels
  };

  KittyTerminal(int columns, int rows, int cellWidth, int cellHeight)
      : columns_(columns), rows_(rows), cellWidth_(cellWidth), cellHeight_(cellHeight), vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~KittyTerminal() { vterm_free(vterm_); }
  KittyTerminal(const KittyTerminal&) = delete;
  KittyTerminal& operator=(const KittyTerminal&) = delete;

  // Bytes as the program wrote them. `answers` gets what kitty answers to the questions among
  // them; `afterEach` runs after each run of text and each picture placed.
  void write(std::string_view bytes, std::string& answers, const std::function<void()>& afterEach) {
    for (const char c : bytes) {
      if (inCommand_) {
        if (c == '\\' && !command_.empty() && command_.back() == '\x1b') {
          command_.pop_back();
          flushText(answers, afterEach);
          graphicsCommand(command_, answers, afterEach);
          command_.clear();
          inCommand_ = false;
        } else {
          command_ += c;
        }
        continue;
      }
      if (escape_) {
        escape_ = false;
        if (c == '_') {
          inCommand_ = true;
          continue;
        }
        text_ += '\x1b';
      }
      if (c == '\x1b') {
        escape_ = true;
      } else {
        text_ += c;
      }
    }
    flushText(answers, afterEach);
  }

  const std::vector<Placement>& placements() const { return placements_; }
  const Picture& image(int id) const { return images_.at(id); }
  const std::vector<std::string>& problems() const { return problems_; }

  // The terminal's pixels: each cell's background, the pictures over them in the order placed.
  picture::Image pixels() const {
    picture::Image out;
    out.width = columns_ * cellWidth_;
    out.height = rows_ * cellHeight_;
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), {});
    for (int row = 0; row < rows_; ++row) {
      for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        vterm_screen_convert_color_to_rgb(screen_, &cell.bg);
        const Rgb background{cell.bg.rgb.red, cell.bg.rgb.green, cell.bg.rgb.blue};
        for (int y = 0; y < cellHeight_; ++y) {
          for (int x = 0; x < cellWidth_; ++x) out.at(column * cellWidth_ + x, row * cellHeight_ + y) = background;
        }
      }
    }
    for (const Placement& placement : placements_) {
      const Picture& picture = images_.at(placement.image);
      for (int y = 0; y < placement.height; ++y) {
        for (int x = 0; x < placement.width; ++x) {
          const int tx = placement.x + x, ty = placement.y + y;
          if (tx >= out.width || ty >= out.height) continue;  // cut off at the terminal's edge
          const size_t source = static_cast<size_t>(y * picture.height / placement.height) * static_cast<size_t>(picture.width) +
                                static_cast<size_t>(x * picture.width / placement.width);
          if (picture.opaque[source]) out.at(tx, ty) = picture.pixels[source];
        }
      }
    }
    return out;
  }

  std::string text() const {
    std::string out;
    for (int row = 0; row < rows_; ++row) {
      for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        out += cell.chars[0] > 0 && cell.chars[0] < 0x80 ? static_cast<char>(cell.chars[0]) : ' ';
      }
      out += '\n';
    }
    return out;
  }

 private:
  using Keys = std::map<char, std::string>;

  void problem(const std::string& what) {
    if (std::find(problems_.begin(), problems_.end(), what) == problems_.end()) problems_.push_back(what);
  }

  // Text and the control sequences in it go to the emulator; the questions for the cell size and
  // for the device's attributes are answered here, as kitty answers them.
  void flushText(std::string& answers, const std::function<void()>& afterEach) {
    if (text_.empty()) return;
    for (size_t at = text_.find("\x1b["); at != std::string::npos; at = text_.find("\x1b[", at + 1)) {
      if (text_.compare(at, 5, "\x1b[16t") == 0) {
        answers += "\x1b[6;" + std::to_string(cellHeight_) + ';' + std::to_string(cellWidth_) + 't';
      } else if (text_.compare(at, 3, "\x1b[c") == 0 || text_.compare(at, 4, "\x1b[0c") == 0) {
        answers += "\x1b[?62;22c";  // no sixel among them
      }
    }
    // The alternate screen as the program leaves it is a moment of its own, however the bytes came.
    const size_t leaving = text_.find("\x1b[?1049l");
    if (leaving != std::string::npos) {
      vterm_input_write(vterm_, text_.data(), leaving);
      afterEach();
      text_.erase(0, leaving);
    }
    vterm_input_write(vterm_, text_.data(), text_.size());
    text_.clear();
    afterEach();
  }

  static Keys parseKeys(std::string_view control) {
    Keys keys;
    while (!control.empty()) {
      const size_t comma = control.find(',');
      const std::string_view pair = control.substr(0, comma);
      if (pair.size() >= 2 && pair[1] == '=') keys[pair[0]] = std::string(pair.substr(2));
      else keys['?'] = std::string(pair);  // malformed: noted as a key of its own
      control = comma == std::string_view::npos ? std::string_view{} : control.substr(comma + 1);
    }
    return keys;
  }

  static int number(const Keys& keys, char key, int otherwise) {
    const auto it = keys.find(key);
    return it == keys.end() ? otherwise : std::atoi(it->second.c_str());
  }

  // Each chunk is base64 of its own: four characters a group, padding only at its end.
  bool appendBase64(std::string_view chunk) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (chunk.size() % 4 != 0) return false;
    for (size_t group = 0; group < chunk.size(); group += 4) {
      uint32_t bits = 0;
      int padding = 0;
      for (size_t i = 0; i < 4; ++i) {
        const char c = chunk[group + i];
        const bool last = group + 4 == chunk.size();
        if (c == '=' && last && i >= 2 && (padding > 0 || i == 2 || chunk[group + 3] == '=')) {
          ++padding;
          bits <<= 6;
          continue;
        }
        const size_t value = kAlphabet.find(c);
        if (value == std::string::npos || padding > 0) return false;
        bits = bits << 6 | static_cast<uint32_t>(value);
      }
      for (int i = 0; i < 3 - padding; ++i) payload_ += static_cast<char>(bits >> (16 - 8 * i) & 0xFF);
    }
    return true;
  }

  void graphicsCommand(const std::string& command, std::string& answers, const std::function<void()>& afterEach) {
    if (command.empty() || command[0] != 'G') return problem("an application command that is not graphics");
    const size_t semicolon = command.find(';');
    const Keys keys = parseKeys(std::string_view(command).substr(1, semicolon == std::string::npos ? std::string::npos : semicolon - 1));
    const std::string_view chunk = semicolon == std::string::npos ? std::string_view{} : std::string_view(command).substr(semicolon + 1);
    if (transfer_) {
      for (const auto& [key, value] : keys) {
        if (key != 'm' && key != 'q') problem(std::string("a continued chunk with key ") + key);
      }
    } else {
      transferKeys_ = keys;
      payload_.clear();
    }
    if (!appendBase64(chunk)) problem("a chunk that is not base64 of its own: " + std::string(chunk.substr(0, 16)));
    transfer_ = number(keys, 'm', 0) == 1;
    if (!transfer_) act(transferKeys_, answers, afterEach);
  }

  void act(const Keys& keys, std::string& answers, const std::function<void()>& afterEach) {
    static const std::string kModelled = "afstvimqdcrXYCz";
    for (const auto& [key, value] : keys) {
      if (kModelled.find(key) == std::string::npos) problem(std::string("key ") + key + " is not modelled");
    }
    const std::string action = keys.contains('a') ? keys.at('a') : "t";
    if (action == "q") {
      answers += "\x1b_Gi=" + std::to_string(number(keys, 'i', 0)) + ";OK\x1b\\";
    } else if (action == "t" || action == "T") {
      const int id = keys.contains('i') ? number(keys, 'i', 0) : --anonymous_;
      if (!transmit(keys, id)) return;
      if (action == "T") place(keys, id, afterEach);
    } else if (action == "p") {
      if (!images_.contains(number(keys, 'i', 0))) return problem("a placement of an image never sent");
      place(keys, number(keys, 'i', 0), afterEach);
    } else if (action == "d") {
      const std::string what = keys.contains('d') ? keys.at('d') : "a";
      if (what == "a" || what == "A") {
        placements_.clear();
      } else if (what == "i" || what == "I") {
        std::erase_if(placements_, [&](const Placement& p) { return p.image == number(keys, 'i', 0); });
      } else {
        problem("a deletion of kind " + what + " is not modelled");
      }
    } else {
      problem("action " + action + " is not modelled");
    }
  }

  bool transmit(const Keys& keys, int id) {
    const int format = number(keys, 'f', 32);
    const int width = number(keys, 's', 0), height = number(keys, 'v', 0);
    if (keys.contains('t') && keys.at('t') != "d") return problem("a picture sent other than directly"), false;
    if (format != 24 && format != 32) return problem("format " + std::to_string(format) + " is not modelled"), false;
    const size_t bytes = static_cast<size_t>(format / 8);
    if (width <= 0 || height <= 0 || payload_.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * bytes) {
      return problem("a picture of " + std::to_string(width) + " x " + std::to_string(height) + " in format " +
                     std::to_string(format) + " with " + std::to_string(payload_.size()) + " bytes"),
             false;
    }
    Picture picture{width, height, {}, {}};
    for (size_t i = 0; i < payload_.size(); i += bytes) {
      const auto byte = [&](size_t k) { return static_cast<uint8_t>(payload_[i + k]); };
      picture.pixels.push_back({byte(0), byte(1), byte(2)});
      const uint8_t alpha = bytes == 4 ? byte(3) : 0xFF;
      if (alpha != 0 && alpha != 0xFF) return problem("a pixel neither opaque nor transparent"), false;
      picture.opaque.push_back(alpha == 0xFF);
    }
    images_[id] = std::move(picture);
    return true;
  }

  // At the cursor, moved by X and Y pixels, over c columns and r rows (the other kept in
  // proportion when only one is given) or at its own size.
  void place(const Keys& keys, int id, const std::function<void()>& afterEach) {
    if (number(keys, 'z', 0) < 0) return problem("a picture under the text is not modelled");
    const Picture& picture = images_.at(id);
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
    Placement placement{id, cursor.col * cellWidth_ + number(keys, 'X', 0), cursor.row * cellHeight_ + number(keys, 'Y', 0),
                        picture.width, picture.height};
    const int columns = number(keys, 'c', 0), rows = number(keys, 'r', 0);
    if (columns > 0) placement.width = columns * cellWidth_;
    if (rows > 0) placement.height = rows * cellHeight_;
    if (columns > 0 && rows == 0) placement.height = picture.height * placement.width / picture.width;
    if (rows > 0 && columns == 0) placement.width = picture.width * placement.height / picture.height;
    placements_.push_back(placement);
    afterEach();
  }

  int columns_, rows_, cellWidth_, cellHeight_;
  VTerm* vterm_;
  VTermScreen* screen_;
  std::string text_;
  bool escape_ = false;
  bool inCommand_ = false;
  std::string command_;
  bool transfer_ = false;
  Keys transferKeys_;
  std::string payload_;
  int anonymous_ = 0;  // pictures sent without an id get ids of their own below 0
  std::map<int, Picture> images_;
  std::vector<Placement> placements_;
  std::vector<std::string> problems_;
};

// The terminal of the test: 90 x 28 cells of 9 x 18 pixels, so that the screen is centred and the
// picture, at twice its size, is not a whole number of cells wide (640 / 9).
constexpr int kColumns = 90, kRows = 28, kCellWidth = 9, kCellHeight = 18;
constexpr int kScale = 2;  // the largest whole scale with the bottom row free: 80 * 9 / 320, 24 * 18 / 200
constexpr int kAreaX = (kColumns - 80) / 2 * kCellWidth, kAreaY = (kRows - 25) / 2 * kCellHeight;

// What the terminal showed of the race, checked at every picture and text written.
class RaceCheck {
 public:
  RaceCheck(picture::Image countdown, picture::Image race)
      : terminal_(kColumns, kRows, kCellWidth, kCellHeight), expected_{std::move(countdown), std::move(race)} {}

  void write(std::string_view bytes, std::string& answers) {
    terminal_.write(bytes, answers, [this] { check(); });
  }

  // Empty when everything held; otherwise what did not.
  std::vector<std::string> faults() const {
    std::vector<std::string> out = terminal_.problems();
    out.insert(out.end(), faults_.begin(), faults_.end());
    if (!shown_[0]) out.push_back("the countdown's picture never showed as the headless png (" + closest_[0] + ")");
    if (!shown_[1]) out.push_back("the race's moment never showed as the headless png (" + closest_[1] + ")");
    if (!textAfterRace_) out.push_back("no text screen after the race");
    return out;
  }

 private:
  void check() {
    const auto& placements = terminal_.placements();
    if (placements.size() != placementsSeen_ && !placements.empty()) {
      // Each picture shows over no other: the one before was deleted.
      const auto& last = placements.back();
      for (size_t i = 0; i + 1 < placements.size(); ++i) {
        const auto& other = placements[i];
        if (other.x < last.x + last.width && last.x < other.x + other.width && other.y < last.y + last.height &&
            last.y < other.y + other.height) {
          fault("a picture placed over one still shown");
        }
      }
      const picture::Image shown = terminal_.pixels();
      for (size_t moment = 0; moment < 2; ++moment) {
        if (shown_[moment]) continue;
        std::string why;
        const int differ = differingPixels(shown, last, expected_[moment], why);
        shown_[moment] = differ == 0;
        if (differ < fewest_[moment]) {
          fewest_[moment] = differ;
          closest_[moment] = why;
        }
      }
    }
    placementsSeen_ = placements.size();
    if (shown_[0] && !textAfterRace_ && terminal_.text().find("su che cavallo") != std::string::npos) {
      textAfterRace_ = true;
      if (!placements.empty()) fault("a picture left on the text screen after the race");
    }
  }

  void fault(const std::string& what) {
    if (std::find(faults_.begin(), faults_.end(), what) == faults_.end()) faults_.push_back(what);
  }

  // How far the terminal is from showing `expected` (the headless png, 640 x 400: each pixel of
  // the 320 x 200 picture two) in the screen's area: from the placement's top left corner, each
  // pixel a square of kScale, centred in the area to within a cell and above its bottom row; the
  // rest of the area in the colour of the picture's corner, its background. The pixels that
  // differ, or more than all of them for a picture out of place; `why` says which.
  static int differingPixels(const picture::Image& shown, const KittyTerminal::Placement& at, const picture::Image& expected,
                             std::string& why) {
    const int left = at.x - kAreaX, top = at.y - kAreaY;
    const int width = 320 * kScale, height = 200 * kScale;
    if (std::abs(left - (80 * kCellWidth - width) / 2) >= kCellWidth ||
        std::abs(top - (25 * kCellHeight - height) / 2) >= kCellHeight || top + height > 24 * kCellHeight || top < 0) {
      why = "placed at " + std::to_string(left) + ", " + std::to_string(top) + " in the screen's area";
      return kAreaPixels + 1;
    }
    int differ = 0;
    for (int y = 0; y < 25 * kCellHeight; ++y) {
      for (int x = 0; x < 80 * kCellWidth; ++x) {
        const bool inside = x >= left && x < left + width && y >= top && y < top + height;
        const Rgb& want = inside ? expected.at((x - left) / kScale * 2, (y - top) / kScale * 2) : expected.at(0, 0);
        differ += shown.at(kAreaX + x, kAreaY + y) != want;
      }
    }
    why = std::to_string(differ) + " pixels differ at best";
    return differ;
  }

  static constexpr int kAreaPixels = 80 * kCellWidth * 25 * kCellHeight;
  KittyTerminal terminal_;
  picture::Image expected_[2];
  bool shown_[2] = {false, false};
  int fewest_[2] = {kAreaPixels + 2, kAreaPixels + 2};
  std::string closest_[2] = {"no picture placed", "no picture placed"};
  size_t placementsSeen_ = 0;
  bool textAfterRace_ = false;
  std::vector<std::string> faults_;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int runProgram(const std::vector<std::string>& arguments) {
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Everything the program wrote to a pseudo-terminal of the test's size (which, as some terminals
// do, gives no size in pixels) while the terminal answered as `check`'s does; `check` sees it too.
struct PtyRun {
  std::string written;
  int status = -1;
};
PtyRun playOnPty(const std::vector<std::string>& arguments, const fs::path& errors, RaceCheck& check) {
  PtyRun run;
  struct winsize size {};
  size.ws_col = kColumns;
  size.ws_row = kRows;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(child, SIGKILL);
      ADD_FAILURE() << "the replay did not end within 90 s";
      break;
    }
    struct pollfd fd {master, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // the program ended and closed the terminal
    const std::string_view bytes(buffer, static_cast<size_t>(got));
    run.written.append(bytes);
    std::string answers;
    check.write(bytes, answers);
    if (!answers.empty() && ::write(master, answers.data(), answers.size()) < 0) break;
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// Every piece of `text` from each `from` to the end of the `to` after it, given to `change`.
std::string changeEach(std::string text, const std::string& from, const std::string& to,
                       const std::function<std::string(std::string)>& change) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    const size_t end = text.find(to, at + from.size());
    if (end == std::string::npos) break;
    const std::string changed = change(text.substr(at, end + to.size() - at));
    text.replace(at, end + to.size() - at, changed);
    at += std::max<size_t>(changed.size(), 1);
  }
  return text;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\n  " + line;
  return out;
}

TEST(TerminalKitty, TheRaceAsATerminalWithKittyGraphicsTakesIt) {
  const char* program = std::getenv("ZR_BINARY");
  ASSERT_TRUE(program) << "ZR_BINARY names the program";
  char pattern[] = "/tmp/zr-kitty-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const fs::path work = pattern;
  const fs::path source = ZR_SOURCE_ROOT;

  // The headless run of a game up to its countdown and through its race, recorded: the picture
  // 1 s into the countdown and at a moment of the race.
  std::ofstream(work / "race.zr") << readFile(source / "tests/terminal/to_the_countdown.zr") << "wait 1\npng \""
                                  << (work / "countdown.png").string() << "\"\nwait 4.7\npng \"" << (work / "race.png").string()
                                  << "\"\nuntil \"su che cavallo\"\nwait 1\nquit\n";
  ASSERT_EQ(runProgram({program, "--headless", "--script", work / "race.zr", "--record", work / "race.rec"}), 0);
  const auto countdown = testing_support::readPng(work / "countdown.png");
  const auto race = testing_support::readPng(work / "race.png");
  ASSERT_TRUE(countdown && race);
  ASSERT_NE(countdown->pixels, race->pixels) << "the race's moment shows the countdown's picture";

  RaceCheck check(*countdown, *race);
  const PtyRun run = playOnPty({program, "--terminal", "--replay", work / "race.rec"}, work / "err", check);
  EXPECT_EQ(run.status, 0) << readFile(work / "err");
  const std::vector<std::string> faults = check.faults();
  EXPECT_TRUE(faults.empty()) << joined(faults);
  std::cout << "the program wrote " << run.written.size() / 1024 << " KB\n";

  // The same checks on broken forms of what was sent: each must fail.
  const std::string image = "\x1b_Ga=T", end = "\x1b\\";
  const std::pair<const char*, std::function<std::string(std::string)>> broken[] = {
      {"a payload character changed",
       [&](std::string s) {
         const size_t data = s.find(';', s.find("m=1;")) + 40;
         s[data] = s[data] == 'A' ? 'B' : 'A';
         return s;
       }},
      {"the format said to be RGBA",
       [&](std::string s) {
         const size_t f = s.find("f=24");
         return f == std::string::npos ? s : s.replace(f, 4, "f=32");
       }},
      {"shown over one column more",
       [&](std::string s) {
         const size_t c = s.find(",c=") + 3;
         return s.replace(c, s.find(',', c) - c, std::to_string(std::stoi(s.substr(c)) + 1));
       }},
      // The cursor's move before each picture ("ESC [ row ; column H").
      {"placed at the screen's first column",
       [&](std::string s) {
         const size_t column = s.rfind(';') + 1;
         return s.replace(column, std::string::npos, std::to_string(kAreaX / kCellWidth + 1) + "H" + image);
       }},
      {"no deletion", [&](std::string) { return std::string(); }},
  };
  const std::pair<std::string, std::string> pieces[] = {
      {image, "m=0"}, {image, end}, {image, end}, {"\x1b[", "H" + image}, {"\x1b_Ga=d", end}};
  for (size_t i = 0; i < std::size(broken); ++i) {
    const auto& [name, change] = broken[i];
    const std::string form = changeEach(run.written, pieces[i].first, pieces[i].second, change);
    ASSERT_TRUE(form != run.written) << name << ": the broken form is the same";
    RaceCheck again(*countdown, *race);
    std::string answers;
    again.write(form, answers);
    EXPECT_FALSE(again.faults().empty()) << name << ": the checks passed";
    std::cout << name << ":" << joined(again.faults()) << '\n';
  }
  fs::remove_all(work);
}

}  // namespace

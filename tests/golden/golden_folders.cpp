// Golden folders: a script (examples/NAME.zr, tests/golden/NAME.zr) runs through the headless
// program from 12:00:00 in a folder of its own, and what it gives, standard output as stdout.txt and
// every file it writes (its png dumps) under its own name, must equal byte for byte the files
// stored beside the script in NAME.expected/. The run must end with status 0 and say nothing on
// standard error.
//
//   golden_folders [--rebaseline] [SCRIPT...]     (no SCRIPT: every script of both folders)
//
// On a difference it prints the lines that differ and keeps what the program gave in
// golden/NAME/ beside this executable, with a difference image for each PNG that differs
// (FILE.diff.png: the differing pixels in magenta over a darkened copy of the stored picture).
// --rebaseline rewrites the stored folders from what the program gives now: for a change of
// output that is meant, to be reviewed in the commit's diff.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "platform/shared/picture/picture.h"
#include "platform/shared/png/png_writer.h"
#include "platform/shared/system/system.h"
#include "tests/support/png_file.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // file name -> bytes

constexpr int64_t kNoonMicros = 12LL * 3600 * 1000000;
constexpr const char* kStdout = "stdout.txt";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

Files readFolder(const fs::path& folder) {
  Files files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = readFile(entry.path());
  }
  return files;
}

fs::path expectedFolder(const fs::path& script) {
  return script.parent_path() / (script.stem().string() + ".expected");
}

// Runs `script` with `work` as the current folder (emptied first), so that its png dumps land
// there; returns standard output and the files written. False when the run failed.
bool runScript(const fs::path& script, const fs::path& work, Files& got) {
  fs::remove_all(work);
  fs::create_directories(work);
  const fs::path before = fs::current_path();
  fs::current_path(work);
  std::ostringstream out, err;
  const int status = app::runHeadless(readFile(script), kNoonMicros, out, err);
  fs::current_path(before);
  got = readFolder(work);
  got[kStdout] = out.str();
  if (status != 0 || !err.str().empty()) {
    std::cout << script.string() << ": exit status " << status << ", standard error:\n" << err.str();
    return false;
  }
  return true;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines between the common start and the common end, with the dump they fall in.
void printTextDifference(const std::string& name, const std::string& want, const std::string& got) {
  const std::vector<std::string> a = splitLines(want), b = splitLines(got);
  size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
    ++suffix;
  }
  std::cout << name << " differs at line " << prefix + 1;
  for (size_t i = prefix; i-- > 0;) {
    if (a[i].rfind("screen t=", 0) == 0) {
      std::cout << ", in the dump of line " << i + 1 << " (" << a[i] << ")";
      break;
    }
  }
  if (a.size() - prefix - suffix == 1 && b.size() - prefix - suffix == 1) {
    const std::string& x = a[prefix];
    const std::string& y = b[prefix];
    size_t column = 0;
    while (column < x.size() && column < y.size() && x[column] == y[column]) ++column;
    std::cout << ", byte " << column + 1 << " of the line";
  }
  std::cout << ": " << a.size() - prefix - suffix << " stored lines, " << b.size() - prefix - suffix
            << " lines now\n";
  constexpr size_t kShown = 12;
  for (size_t i = prefix >= 2 ? prefix - 2 : 0; i < prefix; ++i) std::cout << "    " << a[i] << '\n';
  auto show = [&](const std::vector<std::string>& lines, const char* mark) {
    const size_t end = lines.size() - suffix;
    for (size_t i = prefix; i < end && i < prefix + kShown; ++i) std::cout << "  " << mark << ' ' << lines[i] << '\n';
    if (end > prefix + kShown) std::cout << "  " << mark << " ... " << end - prefix - kShown << " more\n";
  };
  show(a, "-");
  show(b, "+");
  if (suffix > 0) std::cout << "    " << b[b.size() - suffix] << '\n';
}

// How two PNG files differ in their pixels; writes the difference image beside `gotPath`.
void printPngDifference(const std::string& name, const fs::path& wantPath, const fs::path& gotPath) {
  const auto want = testing_support::readPng(wantPath.string());
  const auto got = testing_support::readPng(gotPath.string());
  if (!want || !got) {
    std::cout << name << " differs, and " << (want ? "the new one" : "the stored one") << " is no readable PNG\n";
    return;
  }
  if (want->width != got->width || want->height != got->height) {
    std::cout << name << " differs in size: stored " << want->width << " x " << want->height << ", now "
              << got->width << " x " << got->height << '\n';
    return;
  }
  picture::Image difference;
  difference.width = want->width;
  difference.height = want->height;
  difference.pixels.assign(want->pixels.size(), {});
  int count = 0, left = want->width, right = -1, top = want->height, bottom = -1;
  for (int y = 0; y < want->height; ++y) {
    for (int x = 0; x < want->width; ++x) {
      const picture::Rgb& p = want->at(x, y);
      if (p == got->at(x, y)) {
        difference.at(x, y) = {static_cast<uint8_t>(p.r / 4), static_cast<uint8_t>(p.g / 4), static_cast<uint8_t>(p.b / 4)};
        continue;
      }
      difference.at(x, y) = {255, 0, 255};
      ++count;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (count == 0) {
    std::cout << name << " differs in its bytes but not in its pixels (the same picture, encoded otherwise)\n";
    return;
  }
  const fs::path diffPath = gotPath.string() + ".diff.png";
  std::string error;
  const bool written = picture::writePng(diffPath.string(), difference, error);
  std::cout << name << ": " << count << " pixels differ, within x " << left << ".." << right << ", y " << top << ".."
            << bottom << "; difference image " << (written ? diffPath.string() : "not written: " + error) << '\n';
}

// Compares a run's files with the stored folder; prints every difference.
bool matches(const fs::path& script, const fs::path& expected, const fs::path& work, const Files& got) {
  if (!fs::is_directory(expected)) {
    std::cout << script.string() << ": no stored folder " << expected.string() << " (make it with --rebaseline)\n";
    return false;
  }
  const Files want = readFolder(expected);
  std::set<std::string> names;
  for (const auto& [name, bytes] : want) names.insert(name);
  for (const auto& [name, bytes] : got) names.insert(name);
  bool same = true;
  for (const std::string& name : names) {
    const auto stored = want.find(name);
    const auto now = got.find(name);
    if (stored == want.end()) {
      std::cout << name << ": written by the run, not in " << expected.string() << '\n';
    } else if (now == got.end()) {
      std::cout << name << ": in " << expected.string() << ", not written by the run\n";
    } else if (stored->second == now->second) {
      continue;
    } else if (fs::path(name).extension() == ".png") {
      printPngDifference(name, expected / name, work / name);
    } else {
      printTextDifference(name, stored->second, now->second);
    }
    same = false;
  }
  return same;
}

void rebaseline(const fs::path& expected, const Files& got) {
  const Files before = readFolder(expected);
  fs::remove_all(expected);
  fs::create_directories(expected);
  int changed = 0;
  for (const auto& [name, bytes] : got) {
    writeFile(expected / name, bytes);
    const auto old = before.find(name);
    if (old == before.end() || old->second != bytes) ++changed;
  }
  for (const auto& [name, bytes] : before) changed += got.count(name) ? 0 : 1;
  std::cout << "rebaselined " << expected.string() << ": " << got.size() << " files, " << changed << " changed\n";
}

std::vector<fs::path> everyScript() {
  std::vector<fs::path> scripts;
  for (const char* folder : {"examples", "tests/golden"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(ZR_SOURCE_ROOT) / folder)) {
      if (entry.path().extension() == ".zr") scripts.push_back(entry.path());
    }
  }
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

}  // namespace

int main(int argc, char** argv) {
  bool rebaselining = false;
  std::vector<fs::path> scripts;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--rebaseline") {
      rebaselining = true;
    } else if (argument.rfind("--", 0) == 0) {
      std::cerr << "usage: golden_folders [--rebaseline] [SCRIPT...]\n";
      return 2;
    } else {
      scripts.push_back(fs::absolute(argument));
    }
  }
  if (scripts.empty()) scripts = everyScript();
  const fs::path kept = platform::system::nativePath(platform::system::programDirectory()) / "golden";
  int failed = 0;
  for (const fs::path& script : scripts) {
    const fs::path work = kept / script.stem();
    Files got;
    const bool ran = runScript(script, work, got);
    if (rebaselining) {
      if (ran) {
        rebaseline(expectedFolder(script), got);
      } else {
        ++failed;
      }
      continue;
    }
    if (ran && matches(script, expectedFolder(script), work, got)) {
      std::cout << script.string() << ": " << got.size() << " files as stored\n";
      fs::remove_all(work);
      continue;
    }
    writeFile(work / kStdout, got[kStdout]);
    std::cout << script.string() << ": differs from " << expectedFolder(script).string() << "; this run's files are in "
              << work.string() << "\n";
    ++failed;
  }
  return failed == 0 ? 0 : 1;
}

// Where Alt+S puts the picture: zelto-race-YYYYMMDD-HHMMSS.png in the pictures folder or the
// current one, never over a file already there.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/sdl/private/screenshot.h"

namespace {

// The time and the question whether a file exists are both passed in, so the test needs neither
// the clock nor the disk. When a name is taken the numbering starts at 2, and with -2 taken as
// well it goes on to -3.
TEST(Screenshot, NamedByTheTimeInThePicturesFolderNeverOverAnotherFile) {
  std::tm when{};
  // std::tm counts years from 1900 and months from 0, so month 0 must come out as 01.
  when.tm_year = 2026 - 1900;
  when.tm_mon = 0;  // January
  when.tm_mday = 5;
  when.tm_hour = 9;
  when.tm_min = 7;
  when.tm_sec = 3;
  struct Case {
    const char* folder;
    std::set<std::string> taken;
    std::string path;
  };
  const Case cases[] = {
      {"/home/ada/Immagini", {}, "/home/ada/Immagini/zelto-race-20260105-090703.png"},
      {"/home/ada/Immagini/", {}, "/home/ada/Immagini/zelto-race-20260105-090703.png"},
      {nullptr, {}, "zelto-race-20260105-090703.png"},
      {"", {}, "zelto-race-20260105-090703.png"},
      {"/p", {"/p/zelto-race-20260105-090703.png"}, "/p/zelto-race-20260105-090703-2.png"},
      {"/p", {"/p/zelto-race-20260105-090703.png", "/p/zelto-race-20260105-090703-2.png"},
       "/p/zelto-race-20260105-090703-3.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder ? c.folder : "(none)");
    // Matches the full path, folder included, as the taken names are listed.
    const auto exists = [&c](const std::string& path) { return c.taken.count(path) > 0; };
    EXPECT_EQ(platform::sdl::screenshotPath(c.folder, when, exists), c.path);
  }
  // The other end of each field: month 11 becomes 12, and no field needs a leading zero.
  when.tm_mon = 11;
  when.tm_mday = 31;
  when.tm_hour = 23;
  when.tm_min = 59;
  when.tm_sec = 59;
  EXPECT_EQ(platform::sdl::screenshotPath(nullptr, when, [](const std::string&) { return false; }),
            "zelto-race-20261231-235959.png");
}

}  // namespace

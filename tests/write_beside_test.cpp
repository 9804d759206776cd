// Files written beside their target and renamed into place: the bytes as they are, the temporary
// file in the target's own folder whichever separator names it, and a file already there replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/shared/file/write_beside.h"
#include "platform/shared/system/system.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WriteBeside, BytesAsTheyAreBesideTheTargetOverAnyFileThere) {
  const fs::path folder = fs::temp_directory_path() / ("write_beside_" + std::to_string(platform::system::processId()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string dir = platform::system::utf8Path(folder);
  // Line ends and the byte that ends a text file on Windows: only a file in binary mode keeps them.
  const char raw[] = "PNG\r\n\x1a\n\n\r\0 end";
  const std::string bytes(raw, sizeof raw - 1);
  const std::string preferred(1, static_cast<char>(fs::path::preferred_separator));
  for (const std::string& target : {dir + "/taken.bin", dir + preferred + "taken.bin", dir + "/\xc3\xb9.bin"}) {
    SCOPED_TRACE(target);
    for (int time = 1; time <= 2; ++time) {  // the second time over the first one's file
      std::string temporary, error;
      std::FILE* file = platform::shared::openBeside(target, temporary, error);
      ASSERT_NE(file, nullptr) << error;
      EXPECT_EQ(fs::canonical(platform::system::nativePath(temporary)).parent_path(), fs::canonical(folder));
      const std::string written = bytes + std::to_string(time);
      std::fwrite(written.data(), 1, written.size(), file);
      std::fclose(file);
      ASSERT_TRUE(platform::shared::renameIntoPlace(temporary, target, error)) << error;
      EXPECT_EQ(contents(platform::system::nativePath(target)), written);
    }
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(platform::system::utf8Path(entry.path().filename()));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"taken.bin", "\xc3\xb9.bin"}));
  fs::remove_all(folder);
}

}  // namespace

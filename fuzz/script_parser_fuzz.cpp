// Arbitrary script text into the headless script parser: either a parse error on a line that
// exists, or a script whose commands all make sense; then the script is played on the headless
// backend for a bounded number of polls (pictures are left out: they would write files).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string_view>

#include "platform/frame.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"

namespace {

struct NullSink : platform::KeySink {
  void keyDown(const platform::KeyEvent& key) override {
    if (key.character == 0 && key.scanCode == 0) std::abort();  // a key with neither
  }
};

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::headless::Command;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (char c : text) lines += c == '\n';

  platform::headless::ParseResult result = platform::headless::parseScript(text);
  if (!result.script) {
    check(result.errorLine >= 1 && result.errorLine <= lines);
    check(!result.error.empty());
    return 0;
  }
  auto script = std::make_shared<platform::headless::Script>();
  for (const Command& command : result.script->commands) {
    check(command.line >= 1 && command.line <= lines);
    check(command.micros >= 0);
    if (command.kind == Command::Kind::Png) {
      check(!command.text.empty());
      continue;
    }
    script->commands.push_back(command);
  }

  std::ostringstream out, err;
  platform::headless::HeadlessPlatform headless(script, 23LL * 3600 * 1'000'000, out, err);
  platform::Frame frame{};
  headless.present(frame);
  NullSink sink;
  for (int poll = 0; poll < 3000 && !headless.quitRequested(); ++poll) {
    headless.pollKeys(sink);
    if (poll % 100 == 99) headless.sleepMicros(1'000'000);
  }
  return 0;
}

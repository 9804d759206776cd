// Any bytes from a terminal into the key decoder: no crash and no hang; the same keys and replies
// whether the bytes come in one read or one byte a read; every key has a character or a scan code,
// and code 27 comes only with the Esc key's scan code.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/private/key_decoder.h"

namespace {

using platform::terminal::KeyDecoder;
using platform::terminal::TerminalInput;

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "terminal keys fuzz: %s\n", what);
  std::abort();
}

bool same(const TerminalInput& a, const TerminalInput& b) {
  return a.kind == b.kind && a.key.character == b.key.character && a.key.scanCode == b.key.scanCode &&
         a.key.shift == b.key.shift && a.cellWidth == b.cellWidth && a.cellHeight == b.cellHeight &&
         a.sixel == b.sixel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  KeyDecoder whole("xterm-256color");
  std::vector<TerminalInput> all;
  whole.push(bytes, all);
  whole.flush(all);

  KeyDecoder split("xterm-256color");
  std::vector<TerminalInput> bytewise;
  for (size_t i = 0; i < bytes.size(); ++i) split.push(bytes.substr(i, 1), bytewise);
  split.flush(bytewise);

  if (all.size() != bytewise.size()) fault("one read and one byte a read give different numbers of inputs");
  for (size_t i = 0; i < all.size(); ++i) {
    if (!same(all[i], bytewise[i])) fault("one read and one byte a read give different inputs");
    const platform::KeyEvent& key = all[i].key;
    if (all[i].kind != TerminalInput::Kind::Key) continue;
    if (key.character == 0 && key.scanCode == 0) fault("a key with neither a character nor a scan code");
    if (key.character == 27 && key.scanCode != 1) fault("code 27 without the Esc key");
  }
  return 0;
}

#pragma once
// The bytes a terminal sends, as the console's key presses and the terminal's own replies.
// Built on libtermkey, fed by hand, so that it never touches the terminal and can be fuzzed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

typedef struct TermKey TermKey;

namespace platform::terminal {

struct TerminalInput {
  enum class Kind : uint8_t {
    Key,         // `key` for the console (Ctrl+\ is Break)
    Pause,       // F12: holds the program until the next key
    CellSize,    // the reply to "CSI 16 t": `cellWidth` x `cellHeight` pixels
    Attributes,  // the reply to the primary device attributes query; `sixel` when listed
    KittyGraphics,  // the kitty graphics protocol answered OK
  };
  Kind kind = Kind::Key;
  KeyEvent key{};
  int cellWidth = 0;
  int cellHeight = 0;
  bool sixel = false;
};

class KeyDecoder {
 public:
  // `term`: the terminal's type (TERM), for the sequences of its keys; xterm's when unknown.
  explicit KeyDecoder(const char* term);
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  // Bytes as read; every complete key or reply in them is appended to `out`. Returns true when
  // the bytes end in the middle of something (an Esc alone, a sequence not yet whole): then
  // flush() must follow if nothing else arrives within kEscapeWaitMicros.
  bool push(std::string_view bytes, std::vector<TerminalInput>& out);

  // The wait for more is over: a lone Esc is the Esc key; a sequence cut short is dropped, so
  // that none of its bytes is typed.
  void flush(std::vector<TerminalInput>& out);

  static constexpr int64_t kEscapeWaitMicros = 25'000;

 private:
  enum class State : uint8_t { Ground, Escape, Csi, Ss3, String, StringEscape };
  size_t pending() const;
  void take(char byte, std::vector<TerminalInput>& out);
  // A byte of text: well-formed UTF-8 characters and the ASCII codes go on to libtermkey.
  void takeText(char byte);
  void feedText(std::vector<TerminalInput>& out);
  void endSequence(const std::string& sequence, std::vector<TerminalInput>& out, bool force);
  bool decode(std::vector<TerminalInput>& out);

  TermKey* termKey_ = nullptr;
  // Escape sequences are framed here and handed to libtermkey whole, so that one cut short, of
  // a kind it does not know, or split into keys by it, is dropped rather than typed.
  State state_ = State::Ground;
  std::string text_;      // characters and control codes not yet decoded
  std::string character_;  // the bytes of a UTF-8 character not yet whole
  std::string sequence_;  // the sequence or string being read
  bool command_ = false;  // the string is an application program command (the kitty replies)
};

}  // namespace platform::terminal

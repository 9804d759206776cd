#include "platform/terminal/private/key_decoder.h"

#include <termkey.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/scan_codes.h"
#include "platform/shared/keys/text_keys.h"
#include "platform/shared/text/cp437.h"

namespace platform::terminal {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';
// Longer sequences and strings are no key and no reply of ours: they are dropped.
constexpr size_t kLongestSequence = 256;
constexpr long kMostParameters = 16;

TerminalInput keyInput(uint8_t character, uint8_t scanCode, uint8_t shift) {
  TerminalInput input;
  input.key = KeyEvent{character, scanCode, shift};
  return input;
}

uint8_t shiftBits(int modifiers) {
  uint8_t bits = 0;
  if (modifiers & TERMKEY_KEYMOD_SHIFT) bits |= kShift;
  if (modifiers & TERMKEY_KEYMOD_CTRL) bits |= kCtrl;
  if (modifiers & TERMKEY_KEYMOD_ALT) bits |= kAlt;
  return bits;
}

// Ctrl with a character: the letters give 1-26, and the other control codes sit where a PC
// keyboard has them. Ctrl+\ stands in for Ctrl+Break, which no terminal sends.
bool controlKey(long codepoint, uint8_t shift, std::vector<TerminalInput>& out) {
  if (codepoint >= 'a' && codepoint <= 'z') codepoint -= 'a' - 'A';
  if (codepoint >= 'A' && codepoint <= 'Z') {
    out.push_back(keyInput(static_cast<uint8_t>(codepoint - 'A' + 1), 0, shift));
    return true;
  }
  switch (codepoint) {
    case '\\': out.push_back(keyInput(0, scan::kBreak, kCtrl)); return true;
    case '[': out.push_back(keyInput(27, scan::kEsc, shift)); return true;
    case ']': out.push_back(keyInput(29, 0, shift)); return true;
    case '^': out.push_back(keyInput(30, 0, shift)); return true;
    case '_': out.push_back(keyInput(31, 0, shift)); return true;
    default: return false;  // Ctrl+Space and the like carry no code of their own
  }
}

uint8_t navigationScanCode(TermKeySym sym) {
  switch (sym) {
    case TERMKEY_SYM_HOME: case TERMKEY_SYM_FIND: return scan::kHome;
    case TERMKEY_SYM_UP: return scan::kUp;
    case TERMKEY_SYM_PAGEUP: return scan::kPgUp;
    case TERMKEY_SYM_LEFT: return scan::kLeft;
    case TERMKEY_SYM_RIGHT: return scan::kRight;
    case TERMKEY_SYM_END: case TERMKEY_SYM_SELECT: return scan::kEnd;
    case TERMKEY_SYM_DOWN: return scan::kDown;
    case TERMKEY_SYM_PAGEDOWN: return scan::kPgDn;
    case TERMKEY_SYM_INSERT: return scan::kIns;
    case TERMKEY_SYM_DELETE: case TERMKEY_SYM_DEL: return scan::kDel;
    default: return 0;
  }
}

void symbolKey(TermKeySym sym, uint8_t shift, std::vector<TerminalInput>& out) {
  switch (sym) {
    case TERMKEY_SYM_ENTER: out.push_back(keyInput(13, scan::kEnter, shift)); return;
    case TERMKEY_SYM_ESCAPE: out.push_back(keyInput(27, scan::kEsc, shift)); return;
    case TERMKEY_SYM_BACKSPACE: out.push_back(keyInput(8, scan::kBackspace, shift)); return;
    // Shift+Tab is a key without a character, as on a PC.
    case TERMKEY_SYM_TAB: out.push_back(keyInput((shift & kShift) ? 0 : 9, scan::kTab, shift)); return;
    default: break;
  }
  if (const uint8_t code = navigationScanCode(sym)) {
    out.push_back(keyInput(0, (shift & kCtrl) ? scan::withCtrl(code) : code, shift));
  }
}

// F1-F12, plain or with modifiers; terminal descriptions without modifier codes number them on in
// dozens: F13-F24 with Shift, then Ctrl, Ctrl+Shift, Alt and Alt+Shift. F12 alone stands in for Pause.
void functionKey(int number, uint8_t shift, std::vector<TerminalInput>& out) {
  if (number < 1 || number > 72) return;
  constexpr uint8_t kDozens[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};
  shift |= kDozens[(number - 1) / 12];
  number = (number - 1) % 12 + 1;
  if (number == 12 && shift == 0) {
    TerminalInput pause;
    pause.kind = TerminalInput::Kind::Pause;
    out.push_back(pause);
    return;
  }
  // Alt wins over Ctrl, and Ctrl over Shift, as the PC's keyboard reports them.
  const int group = (shift & kAlt) ? 3 : (shift & kCtrl) ? 2 : (shift & kShift) ? 1 : 0;
  const int code = number <= 10 ? (group == 0 ? scan::kF1 : 84 + 10 * (group - 1)) + number - 1
                                : scan::kF11 + 2 * group + (number - 11);
  out.push_back(keyInput(0, static_cast<uint8_t>(code), shift));
}

// A control sequence of a key or a reply of ours: its parameters (between "Esc [" and its final
// byte) are digits and semicolons, after a question mark in the device attributes' reply.
bool plainParameters(const std::string& sequence) {
  if (sequence.starts_with("\x1b[[")) return sequence.size() == 4;  // the Linux console's F1-F5
  // The final bytes of cursor, editing and function keys (rxvt's lower-case ones among them) and
  // of the replies read; libtermkey misreads some others.
  if (std::string_view("ABCDEFGHPQRSZabcd~tc").find(sequence.back()) == std::string_view::npos) return false;
  // A "~" key is told by its number, which libtermkey reads even when none was given.
  if (sequence.back() == '~' && !(sequence[2] >= '0' && sequence[2] <= '9')) return false;
  size_t first = 2;
  if (sequence.size() > 3 && sequence[2] == '?' && sequence.back() == 'c') first = 3;
  return std::all_of(sequence.begin() + static_cast<std::ptrdiff_t>(first), sequence.end() - 1,
                     [](char b) { return (b >= '0' && b <= '9') || b == ';'; });
}

// One key or reply as libtermkey decoded it; what the program does not use is dropped whole.
void mapKey(TermKey* termKey, TermKeyKey& key, std::vector<TerminalInput>& out) {
  const uint8_t shift = shiftBits(key.modifiers);
  // The type as a number: libtermkey has been seen to hand back values outside its enumeration.
  int type = 0;
  static_assert(sizeof type == sizeof key.type);
  std::memcpy(&type, &key.type, sizeof type);
  switch (type) {
    case TERMKEY_TYPE_UNICODE:
      if (shift & kCtrl) {
        controlKey(key.code.codepoint, shift, out);
      } else {
        std::string utf8;
        cp437::appendUtf8(utf8, static_cast<char32_t>(key.code.codepoint));
        for (const KeyEvent& typed : keys::textKeys(utf8, shift)) out.push_back(keyInput(typed.character, 0, typed.shift));
      }
      return;
    case TERMKEY_TYPE_KEYSYM: {
      int sym = 0;
      static_assert(sizeof sym == sizeof key.code.sym);
      std::memcpy(&sym, &key.code.sym, sizeof sym);
      if (sym > 0 && sym < TERMKEY_N_SYMS) symbolKey(key.code.sym, shift, out);
      return;
    }
    case TERMKEY_TYPE_FUNCTION: functionKey(key.code.number, shift, out); return;
    case TERMKEY_TYPE_UNKNOWN_CSI: {
      long args[16];
      size_t count = 16;
      unsigned long command = 0;
      if (termkey_interpret_csi(termKey, &key, args, &count, &command) != TERMKEY_RES_KEY) return;
      TerminalInput reply;
      if (command == 't' && count >= 3 && args[0] == 6 && args[1] > 0 && args[2] > 0) {
        reply.kind = TerminalInput::Kind::CellSize;
        reply.cellHeight = static_cast<int>(args[1]);
        reply.cellWidth = static_cast<int>(args[2]);
        out.push_back(reply);
      } else if (command == (static_cast<unsigned long>('?') << 8 | 'c')) {
        reply.kind = TerminalInput::Kind::Attributes;
        for (size_t i = 0; i < count; ++i) reply.sixel = reply.sixel || args[i] == 4;
        out.push_back(reply);
      }
      return;
    }
    default: return;  // mouse, position and mode reports, and strings: never asked for
  }
}

}  // namespace

KeyDecoder::KeyDecoder(const char* term) {
  const int flags = TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_CONVERTKP;
  for (const char* name : {term, "xterm", "vt100"}) {
    if (name && *name && (termKey_ = termkey_new_abstract(name, flags))) break;
  }
  if (!termKey_) throw std::runtime_error("the key decoder could not be set up");
  // The Backspace key sends DEL on most terminals.
  termkey_set_canonflags(termKey_, termkey_get_canonflags(termKey_) | TERMKEY_CANON_DELBS);
}

KeyDecoder::~KeyDecoder() { termkey_destroy(termKey_); }

size_t KeyDecoder::pending() const {
  return termkey_get_buffer_size(termKey_) - termkey_get_buffer_remaining(termKey_);
}

bool KeyDecoder::push(std::string_view bytes, std::vector<TerminalInput>& out) {
  for (const char byte : bytes) take(byte, out);
  feedText(out);
  return state_ != State::Ground || pending() > 0;
}

void KeyDecoder::take(char byte, std::vector<TerminalInput>& out) {
  const auto c = static_cast<unsigned char>(byte);
  switch (state_) {
    case State::Ground:
      if (byte == kEsc) {
        character_.clear();
        state_ = State::Escape;
      } else {
        takeText(byte);
      }
      return;
    case State::Escape:
      sequence_.assign(1, kEsc);
      if (byte == '[') {
        state_ = State::Csi;
      } else if (byte == 'O') {
        state_ = State::Ss3;
      } else if (std::string_view("]P_^X").find(byte) != std::string_view::npos) {
        feedText(out);  // what came before the string goes out before what the string says
        state_ = State::String;
        command_ = byte == '_';
        sequence_.clear();
        return;
      } else if (byte == kEsc) {
        // Esc, then another Esc or Alt with a key: the first is the Esc key.
        feedText(out);
        endSequence(std::string(1, kEsc), out, true);
        return;
      } else {
        // Alt with a key of one byte; before a byte of another kind the Esc is dropped, so that
        // libtermkey never sees an Esc that could begin a sequence with what follows.
        state_ = State::Ground;
        if (c < 0x80) text_ += kEsc;
        takeText(byte);
        return;
      }
      sequence_ += byte;
      return;
    case State::Csi:
      // A byte that no control sequence holds ends it unread, and is read for itself.
      if (c < 0x20 || c > 0x7E) {
        state_ = State::Ground;
        take(byte, out);
        return;
      }
      sequence_ += byte;
      // The Linux console's F1-F5 are "Esc [ [" and a letter.
      if (sequence_ == "\x1b[[") return;
      if (c >= 0x40) {
        state_ = State::Ground;
        // No key or reply of ours has other parameter bytes or intermediate ones (libtermkey's
        // parser fails on some) or more parameters (it reads at most 16).
        if (plainParameters(sequence_) && sequence_.size() <= kLongestSequence &&
            std::count(sequence_.begin(), sequence_.end(), ';') < kMostParameters) {
          endSequence(sequence_, out, false);
        }
      }
      return;
    case State::Ss3:
      state_ = State::Ground;
      if (c < 0x40 || c > 0x7E) {
        take(byte, out);
        return;
      }
      sequence_ += byte;
      endSequence(sequence_, out, false);
      return;
    case State::String:
    case State::StringEscape:
      // A string ends with the string terminator (Esc \\) or a bell; only an application
      // program command can be a reply of ours.
      if (byte == kBel || (state_ == State::StringEscape && byte == '\\')) {
        if (command_ && sequence_.starts_with('G') && sequence_.find(";OK") != std::string::npos) {
          TerminalInput reply;
          reply.kind = TerminalInput::Kind::KittyGraphics;
          out.push_back(reply);
        }
        state_ = State::Ground;
      } else if (byte == kEsc) {
        state_ = State::StringEscape;
      } else {
        state_ = State::String;
        if (sequence_.size() < kLongestSequence) sequence_ += byte;
      }
      return;
  }
}

void KeyDecoder::takeText(char byte) {
  const auto c = static_cast<unsigned char>(byte);
  const auto length = [](unsigned char lead) { return lead >= 0xF0 ? 4u : lead >= 0xE0 ? 3u : 2u; };
  if (c >= 0x80 && c <= 0xBF && !character_.empty()) {
    character_ += byte;
    if (character_.size() < length(static_cast<unsigned char>(character_[0]))) return;
    size_t position = 0;
    if (cp437::decodeUtf8(character_, position) != cp437::kReplacement && position == character_.size()) text_ += character_;
    character_.clear();
    return;
  }
  character_.clear();  // a character cut short by another byte is dropped
  if (c < 0x80) {
    text_ += byte;
  } else if (c >= 0xC2 && c <= 0xF4) {
    character_ += byte;
  }
  // Stray continuation bytes and bytes that begin no character (the 8-bit controls among them,
  // which no UTF-8 terminal sends) are dropped.
}

void KeyDecoder::feedText(std::vector<TerminalInput>& out) {
  size_t done = 0;
  while (done < text_.size()) {
    const size_t taken = termkey_push_bytes(termKey_, text_.data() + done, text_.size() - done);
    done += taken;
    decode(out);
    if (taken == 0) break;  // cannot happen once decode has emptied the buffer
  }
  text_.clear();
}

void KeyDecoder::endSequence(const std::string& sequence, std::vector<TerminalInput>& out, bool force) {
  // A whole sequence goes to libtermkey alone: it is one key or reply, or it is dropped whole.
  feedText(out);
  std::vector<TerminalInput> decoded;
  termkey_push_bytes(termKey_, sequence.data(), sequence.size());
  TermKeyKey key;
  int keys = 0;
  TermKeyResult result;
  while ((result = force ? termkey_getkey_force(termKey_, &key) : termkey_getkey(termKey_, &key)) ==
         TERMKEY_RES_KEY) {
    ++keys;
    mapKey(termKey_, key, decoded);
  }
  if (result == TERMKEY_RES_AGAIN) {
    while (termkey_getkey_force(termKey_, &key) == TERMKEY_RES_KEY) ++keys;
  }
  if (keys == 1) out.insert(out.end(), decoded.begin(), decoded.end());
}

bool KeyDecoder::decode(std::vector<TerminalInput>& out) {
  TermKeyKey key;
  TermKeyResult result;
  while ((result = termkey_getkey(termKey_, &key)) == TERMKEY_RES_KEY) mapKey(termKey_, key, out);
  return result == TERMKEY_RES_AGAIN;
}

void KeyDecoder::flush(std::vector<TerminalInput>& out) {
  // A lone Esc is the Esc key; a sequence or string cut short is dropped; a character cut
  // short becomes U+FFFD, which has no code.
  const State state = state_;
  state_ = State::Ground;
  character_.clear();
  feedText(out);
  if (state == State::Escape) endSequence(std::string(1, kEsc), out, true);
  TermKeyKey key;
  while (pending() > 0 && termkey_getkey_force(termKey_, &key) == TERMKEY_RES_KEY) mapKey(termKey_, key, out);
}

}  // namespace platform::terminal

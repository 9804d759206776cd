#include "platform/web/private/key_mapping.h"

#include <array>
#include <utility>

#include "platform/shared/text/cp437.h"
#include "platform/scan_codes.h"

namespace platform::web {

namespace {

KeyMapping deliver(uint8_t character, uint8_t scanCode, uint8_t shift) {
  return {KeyMapping::Action::Deliver, KeyEvent{character, scanCode, shift}};
}

using CodeTable = std::array<std::pair<std::string_view, uint8_t>, 10>;

// The editing and cursor keys of the main block, and of the keypad while Num Lock is off.
constexpr CodeTable kNavigation = {{{"Home", scan::kHome}, {"ArrowUp", scan::kUp}, {"PageUp", scan::kPgUp},
                                    {"ArrowLeft", scan::kLeft}, {"ArrowRight", scan::kRight}, {"End", scan::kEnd},
                                    {"ArrowDown", scan::kDown}, {"PageDown", scan::kPgDn}, {"Insert", scan::kIns},
                                    {"Delete", scan::kDel}}};
constexpr CodeTable kKeypad = {{{"Numpad7", scan::kHome}, {"Numpad8", scan::kUp}, {"Numpad9", scan::kPgUp},
                                {"Numpad4", scan::kLeft}, {"Numpad6", scan::kRight}, {"Numpad1", scan::kEnd},
                                {"Numpad2", scan::kDown}, {"Numpad3", scan::kPgDn}, {"Numpad0", scan::kIns},
                                {"NumpadDecimal", scan::kDel}}};

uint8_t lookUp(const CodeTable& table, std::string_view code) {
  for (const auto& [name, scan] : table)
    if (name == code) return scan;
  return 0;
}

uint8_t functionKeyScanCode(std::string_view code) {
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
  int number = 0;
  for (char c : code.substr(1)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  if (number >= 1 && number <= 10) return static_cast<uint8_t>(scan::kF1 + number - 1);
  if (number == 11) return scan::kF11;
  if (number == 12) return scan::kF12;
  return 0;
}

bool oneAsciiCharacter(std::string_view text) { return text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80; }

// The letter Ctrl is held with: the one the layout puts on the key, or, for layouts whose keys
// give no Latin letter, the key's place on a US keyboard.
char ctrlLetter(const DomKey& key) {
  if (key.key.size() == 1) {
    const char c = key.key[0];
    if (c >= 'a' && c <= 'z') return c;
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  }
  if (!oneAsciiCharacter(key.key) && key.code.size() == 4 && key.code.substr(0, 3) == "Key" && key.code[3] >= 'A' && key.code[3] <= 'Z')
    return static_cast<char>(key.code[3] - 'A' + 'a');
  return 0;
}

// The key's value is one character ("a", "à", "€"), not a name ("Shift", "Unidentified").
bool oneCharacter(std::string_view text) {
  size_t position = 0;
  if (text.empty()) return false;
  cp437::decodeUtf8(text, position);
  return position == text.size();
}

}  // namespace

uint8_t shiftBits(const DomKey& key) {
  uint8_t bits = 0;
  if (key.shift) bits |= kShift;
  if (key.ctrl && !key.altGraph) bits |= kCtrl;
  if (key.alt && !key.altGraph) bits |= kAlt;
  if (key.numLock) bits |= kNumLock;
  if (key.capsLock) bits |= kCapsLock;
  return bits;
}

KeyMapping mapKeyDown(const DomKey& key) {
  const uint8_t shift = shiftBits(key);
  const bool ctrl = (shift & kCtrl) != 0;
  const bool enter = key.code == "Enter" || key.code == "NumpadEnter";
  if (enter && (shift & kAlt)) {
    if (key.repeat) return {};
    return {KeyMapping::Action::ToggleFullscreen, {}};
  }
  if (ctrl && (key.code == "Pause" || key.code == "ScrollLock")) return deliver(0, scan::kBreak, shift);
  if (key.code == "Pause") return {KeyMapping::Action::Pause, {}};
  const bool letterS = key.key == "s" || key.key == "S" || (key.code == "KeyS" && !oneAsciiCharacter(key.key));
  if ((shift & kAlt) && !ctrl && letterS) return {KeyMapping::Action::Screenshot, {}};
  if (enter) return deliver(13, scan::kEnter, shift);
  if (key.code == "Escape") return deliver(27, scan::kEsc, shift);
  if (key.code == "Backspace") return deliver(8, scan::kBackspace, shift);
  if (key.code == "Tab") return deliver(9, scan::kTab, shift);
  uint8_t code = lookUp(kNavigation, key.code);
  // With Num Lock on the keypad types digits, which come as text.
  if (code == 0 && !key.numLock) code = lookUp(kKeypad, key.code);
  if (code != 0) return deliver(0, ctrl ? scan::withCtrl(code) : code, shift);
  if (uint8_t function = functionKeyScanCode(key.code)) return deliver(0, function, shift);
  if (ctrl) {
    if (char letter = ctrlLetter(key)) return deliver(static_cast<uint8_t>(letter - 'a' + 1), 0, shift);
    // The other control codes sit where a PC keyboard has them: Ctrl with [ \ ] 6 and -.
    if (key.code == "BracketLeft") return deliver(27, 0, shift);
    if (key.code == "Backslash") return deliver(28, 0, shift);
    if (key.code == "BracketRight") return deliver(29, 0, shift);
    if (key.code == "Digit6") return deliver(30, 0, shift);
    if (key.code == "Minus") return deliver(31, 0, shift);
    return {};
  }
  // Whatever else has a printable key (one character, or the start of a dead-key sequence) types.
  if (key.key == "Dead" || oneCharacter(key.key)) return {KeyMapping::Action::Type, {}};
  return {};
}

}  // namespace platform::web

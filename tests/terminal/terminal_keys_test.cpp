// What terminals send for each key, as the console's presses; replies and sequences cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scan_codes.h"
#include "platform/terminal/private/key_decoder.h"

namespace {

using platform::terminal::KeyDecoder;
using platform::terminal::TerminalInput;
using Kind = TerminalInput::Kind;
namespace scan = platform::scan;

// These are the shift bits an expected press carries. They are compared for equality, so a press
// with an extra bit fails as well as one with a bit missing.
constexpr uint8_t kShift = platform::kShift;
constexpr uint8_t kCtrl = platform::kCtrl;
constexpr uint8_t kAlt = platform::kAlt;

// Everything the bytes give, with the wait for more ended as after a pause in typing.
std::vector<TerminalInput> decodeAll(const std::string& bytes, const char* term = "xterm-256color") {
  // Each call gets a decoder of its own, so a sequence left unfinished by one case cannot colour
  // the next.
  KeyDecoder decoder(term);
  std::vector<TerminalInput> out;
  // A true result from push means bytes are still held that may begin a longer sequence. Flush
  // settles them; without it a lone "\x1b" would give no input at all.
  if (decoder.push(bytes, out)) decoder.flush(out);
  return out;
}

// A `character` of 0 marks a key known by its scan code alone. A `scanCode` of 0 beside a
// character means the scan code is not checked.
struct KeyCase {
  const char* name;
  std::string bytes;
  uint8_t character;
  uint8_t scanCode;
  uint8_t shift;
};

TEST(TerminalKeys, WhatXtermAndTmuxSend) {
  // In a sequence the number after the semicolon is 1 plus the modifiers (Shift 1, Alt 2, Ctrl 4),
  // so "1;5D" is Ctrl+Left and "21;3~" Alt+F10. Function keys have separate scan codes under each
  // modifier: Ctrl+F1 is 94, so Ctrl+F2 is 95. When adding cases, mind that a hex escape takes in
  // every hex digit after it: Alt+a must be written "\x1b" "a", in two literals.
  const KeyCase cases[] = {
      {"letter", "a", 'a', 0, 0},
      {"e grave in UTF-8", "\xc3\xa8", 0x8a, 0, 0},
      {"Enter", "\r", 13, scan::kEnter, 0},
      {"Esc after the wait", "\x1b", 27, scan::kEsc, 0},
      {"Backspace as DEL", "\x7f", 8, scan::kBackspace, 0},
      {"Ctrl+H", "\x08", 8, 0, kCtrl},
      {"Tab", "\t", 9, scan::kTab, 0},
      {"Shift+Tab", "\x1b[Z", 0, scan::kTab, kShift},
      {"Ctrl+A", "\x01", 1, 0, kCtrl},
      {"Ctrl+C", "\x03", 3, 0, kCtrl},
      {"Ctrl+] (29)", "\x1d", 29, 0, kCtrl},
      {"Ctrl+\\ is Break", "\x1c", 0, scan::kBreak, kCtrl},
      {"Alt+x", "\x1bx", 'x', 0, kAlt},
      {"Up", "\x1b[A", 0, scan::kUp, 0},
      {"Up in application mode", "\x1bOA", 0, scan::kUp, 0},
      {"Down", "\x1b[B", 0, scan::kDown, 0},
      {"Right", "\x1b[C", 0, scan::kRight, 0},
      {"Left", "\x1b[D", 0, scan::kLeft, 0},
      {"Ctrl+Left", "\x1b[1;5D", 0, scan::kCtrlLeft, kCtrl},
      {"Ctrl+Right", "\x1b[1;5C", 0, scan::kCtrlRight, kCtrl},
      {"Home", "\x1b[H", 0, scan::kHome, 0},
      {"Home as tmux and the console send it", "\x1b[1~", 0, scan::kHome, 0},
      {"End", "\x1b[F", 0, scan::kEnd, 0},
      {"End as tmux and the console send it", "\x1b[4~", 0, scan::kEnd, 0},
      {"Ctrl+End", "\x1b[1;5F", 0, scan::kCtrlEnd, kCtrl},
      {"Ctrl+Home", "\x1b[1;5H", 0, scan::kCtrlHome, kCtrl},
      {"PgUp", "\x1b[5~", 0, scan::kPgUp, 0},
      {"PgDn", "\x1b[6~", 0, scan::kPgDn, 0},
      {"Ctrl+PgUp", "\x1b[5;5~", 0, scan::kCtrlPgUp, kCtrl},
      {"Ins", "\x1b[2~", 0, scan::kIns, 0},
      {"Del", "\x1b[3~", 0, scan::kDel, 0},
      {"F1", "\x1bOP", 0, scan::kF1, 0},
      {"F5", "\x1b[15~", 0, 63, 0},
      {"F10", "\x1b[21~", 0, scan::kF10, 0},
      {"F11", "\x1b[23~", 0, scan::kF11, 0},
      {"Shift+F1", "\x1b[1;2P", 0, 84, kShift},
      {"Ctrl+F2", "\x1b[1;5Q", 0, 95, kCtrl},
      {"Alt+F10", "\x1b[21;3~", 0, 113, kAlt},
      {"Shift+F12", "\x1b[24;2~", 0, 136, kShift},
      {"Ctrl+F11", "\x1b[23;5~", 0, 137, kCtrl},
  };
  for (const KeyCase& c : cases) {
    const auto out = decodeAll(c.bytes);
    // Stops the test here, because the checks below read out[0]. A sequence that falls apart into
    // several keys fails here too.
    ASSERT_EQ(out.size(), 1u) << c.name;
    EXPECT_EQ(out[0].kind, Kind::Key) << c.name;
    EXPECT_EQ(out[0].key.character, c.character) << c.name;
    // Skips the scan code for plain characters such as 'a' or Ctrl+A, but Enter, with both 13 and
    // a scan code, has both compared.
    if (c.character == 0 || c.scanCode != 0) {
      EXPECT_EQ(out[0].key.scanCode, c.scanCode) << c.name;
    }
    EXPECT_EQ(out[0].key.shift, c.shift) << c.name;
  }
}

TEST(TerminalKeys, TheLinuxConsolesFunctionKeys) {
  // The second "[" would end an ordinary sequence and leave the "A" to be typed as a letter. The
  // letters count from F1, so "E" is F5, scan code 63.
  const auto out = decodeAll("\x1b[[A\x1b[[E", "linux");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key.scanCode, scan::kF1);
  EXPECT_EQ(out[1].key.scanCode, 63);
}

// Only the bare key pauses: with a modifier, as in Shift+F12 ("24;2~") above, it stays a key
// press.
TEST(TerminalKeys, F12AloneIsPause) {
  const auto out = decodeAll("\x1b[24~");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, Kind::Pause);
}

TEST(TerminalKeys, AnEscAloneWaitsThenIsEsc) {
  KeyDecoder decoder("xterm");
  std::vector<TerminalInput> out;
  // The caller learns from this true that it must flush after a pause, since nothing has been
  // delivered yet.
  EXPECT_TRUE(decoder.push("\x1b", out));
  EXPECT_TRUE(out.empty());
  decoder.flush(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key.character, 27);
}

TEST(TerminalKeys, ASequenceInTwoReadsIsOneKey) {
  KeyDecoder decoder("xterm");
  std::vector<TerminalInput> out;
  EXPECT_TRUE(decoder.push("\x1b", out));
  EXPECT_TRUE(decoder.push("[1;5", out));
  // The final "D" completes the sequence, so no flush is due. Had the Esc been settled at the
  // first read, "[1;5D" would have arrived as typed text.
  EXPECT_FALSE(decoder.push("D", out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key.scanCode, scan::kCtrlLeft);
}

// Nothing of a sequence that is cut short or unknown may reach a name being typed.
TEST(TerminalKeys, SequencesCutShortOrUnknownTypeNothing) {
  const char* const dropped[] = {
      "\x1b[",       "\x1b[1;5",        "\x1bO",        "\x1b]0;title",  "\x1bP1$r",
      "\x1b[99x",    "\x1b[?1049$y",    "\x1b[<0;3;4M", "\xc3",          "\x1b_Gi=1;EINVAL\x1b\\",
      "\x1b_unfinished", "\x1b[~",         "\x1b[;2~",
  };
  for (const char* bytes : dropped) {
    const auto out = decodeAll(bytes);
    for (const TerminalInput& input : out) {
      // Only key presses are ruled out; a reply may still come through as another kind. `bytes +
      // 1` keeps the leading control byte out of the message.
      EXPECT_NE(input.kind, Kind::Key) << "from \"" << bytes + 1 << "\": key " << int(input.key.character);
    }
  }
  // And the keys around them still come through.
  const auto out = decodeAll("a\x1b[99xb");
  // The unknown sequence has to end exactly at its "x": ending sooner would type the "x", ending
  // later would swallow the "b".
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key.character, 'a');
  EXPECT_EQ(out[1].key.character, 'b');
}

// A "~" sequence without its key's number is no key, whatever came before it in the same read
// (libtermkey reads a number it was never given there).
TEST(TerminalKeys, ATildeSequenceWithoutItsNumberIsDroppedAfterOthers) {
  for (const std::string before : {"\x1b[6~", "\x1b[5;5~", "\x1b[1;5D\x1b[3~"}) {
    // What `before` gives by itself is the yardstick, so the bare "~" sequence must add nothing
    // between its two copies.
    const auto one = decodeAll(before);
    const auto out = decodeAll(before + "\x1b[~" + before);
    ASSERT_EQ(out.size(), 2 * one.size()) << before.substr(1);
    // The index wraps round to compare both copies: the last case gives two keys, so out[2] is
    // held against one[0].
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].key.scanCode, one[i % one.size()].key.scanCode) << before.substr(1);
  }
}

TEST(TerminalKeys, TheTerminalsReplies) {
  // A VT340's attributes, as xterm gives them, list many more.
  const auto out = decodeAll("\x1b[6;17;9t\x1b_Gi=31;OK\x1b\\\x1b[?63;1;2;3;4;6;8;9;15;16;18;21;22;28;29c\x1b[?1;2c");
  // All four replies come in one read, so each must end where the next begins.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].kind, Kind::CellSize);
  // The reply names the height before the width: "6;17;9t" is a cell 17 high and 9 wide.
  EXPECT_EQ(out[0].cellWidth, 9);
  EXPECT_EQ(out[0].cellHeight, 17);
  EXPECT_EQ(out[1].kind, Kind::KittyGraphics);
  EXPECT_EQ(out[2].kind, Kind::Attributes);
  // Sixel support is the attribute 4 in the list, which the second reply, "1;2", lacks.
  EXPECT_TRUE(out[2].sixel);
  EXPECT_EQ(out[3].kind, Kind::Attributes);
  EXPECT_FALSE(out[3].sixel);
}

}  // namespace

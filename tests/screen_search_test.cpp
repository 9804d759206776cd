// The `until` search keeps each row's cells and result: after any change of the screen, of the
// text or of the width it must answer as a fresh search over the whole screen does.
#include "platform/headless/screen_search.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using platform::Frame;
using platform::headless::ScreenSearch;

bool freshSearch(const Frame& frame, const std::string& needle) {
  for (int r = 1; r <= platform::kRows; ++r) {
    std::string row;
    for (int c = 1; c <= frame.width; ++c) {
      const uint8_t code = frame.cell(r, c).character;
      row += static_cast<char>(code == 0 ? 32 : code);
    }
    if (row.find(needle) != std::string::npos) return true;
  }
  return false;
}

void write(Frame& frame, int row, int column, std::string_view text) {
  for (char ch : text) frame.cell(row, column++).character = static_cast<uint8_t>(ch);
}

TEST(ScreenSearch, AnswersAsAFreshSearchAfterEveryChange) {
  struct Step {
    const char* what;
    void (*change)(Frame&);
    const char* needle;
    bool found;
  };
  const Step steps[] = {
      {"blank screen", [](Frame&) {}, "LISTA", false},
      {"text appears", [](Frame& f) { write(f, 3, 10, "LISTA CAVALLI"); }, "LISTA", true},
      {"other rows change", [](Frame& f) { write(f, 20, 1, "horse"); }, "LISTA", true},
      {"only the attribute changes", [](Frame& f) { f.cell(3, 10).attribute = 0x1F; }, "LISTA", true},
      {"the found row loses it", [](Frame& f) { write(f, 3, 10, "L1STA"); }, "LISTA", false},
      {"a row searched before gains it", [](Frame& f) { write(f, 25, 60, "LISTA"); }, "LISTA", true},
      {"another text, same screen", [](Frame&) {}, "horse", true},
      {"a text not on one row", [](Frame&) {}, "horse LISTA", false},
      {"narrower: the text is past column 40", [](Frame& f) { f.width = 40; }, "LISTA", false},
      {"narrower: a text within it", [](Frame&) {}, "horse", true},
      {"wider again", [](Frame& f) { f.width = 80; }, "LISTA", true},
      {"0 reads as a blank", [](Frame& f) { write(f, 25, 60, std::string_view("LI\0TA", 5)); }, "LI TA", true},
      {"it goes away", [](Frame& f) { write(f, 25, 60, "     "); }, "LI TA", false},
  };
  Frame frame{};
  ScreenSearch search;
  for (const Step& step : steps) {
    step.change(frame);
    ASSERT_EQ(freshSearch(frame, step.needle), step.found) << "the table is wrong at: " << step.what;
    EXPECT_EQ(search.contains(frame, step.needle), step.found) << step.what;
    // Asked again with nothing changed.
    EXPECT_EQ(search.contains(frame, step.needle), step.found) << step.what << ", asked again";
  }
}

TEST(ScreenSearch, TwoFramesInTurn) {
  // The platform may be shown another frame in the same memory or a new one: the cells count.
  Frame a{}, b{};
  write(a, 7, 1, "per giocare");
  write(b, 8, 1, "Quanti giocatori");
  ScreenSearch search;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(search.contains(a, "giocare"));
    EXPECT_FALSE(search.contains(b, "giocare"));
    EXPECT_TRUE(search.contains(b, "Quanti"));
    EXPECT_FALSE(search.contains(a, "Quanti"));
  }
}

}  // namespace

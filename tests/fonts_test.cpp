// The glyph tables made by the font build step: every code drawn, the shapes the game relies on, and
// the build step's refusal of a font whose glyphs are not in code-page-437 order.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fonts/cp437_fonts.h"

namespace {

// One glyph as rows of 8 pixels, bit 7 leftmost, whichever table it comes from.
struct Glyph {
  std::vector<uint8_t> rows;
  bool at(int x, int y) const { return (rows[static_cast<size_t>(y)] >> (7 - x)) & 1; }
  int height() const { return static_cast<int>(rows.size()); }
  bool blank() const {
    for (uint8_t row : rows)
      if (row) return false;
    return true;
  }
};

struct Table {
  const char* name;
  Glyph (*glyph)(int code);
};

Glyph glyph8x16(int code) { return {{fonts::kGlyphs8x16[code], fonts::kGlyphs8x16[code] + 16}}; }
Glyph glyph8x8(int code) { return {{fonts::kGlyphs8x8[code], fonts::kGlyphs8x8[code] + 8}}; }

const std::array<Table, 2> kTables = {{{"8x16", glyph8x16}, {"8x8", glyph8x8}}};

// Runs of consecutive true values, as (first, length).
std::vector<std::pair<int, int>> runs(const std::vector<bool>& values) {
  std::vector<std::pair<int, int>> found;
  for (int i = 0; i < static_cast<int>(values.size()); ++i) {
    if (!values[static_cast<size_t>(i)]) continue;
    if (found.empty() || found.back().first + found.back().second != i) found.push_back({i, 0});
    ++found.back().second;
  }
  return found;
}

std::vector<bool> rowsUsed(const Glyph& g) {
  std::vector<bool> used;
  for (uint8_t row : g.rows) used.push_back(row != 0);
  return used;
}

std::vector<bool> columnsUsed(const Glyph& g) {
  uint8_t any = 0;
  for (uint8_t row : g.rows) any |= row;
  std::vector<bool> used;
  for (int x = 0; x < 8; ++x) used.push_back((any >> (7 - x)) & 1);
  return used;
}

std::string show(const Glyph& g) {
  std::string text;
  for (int y = 0; y < g.height(); ++y) {
    text += '\n';
    for (int x = 0; x < 8; ++x) text += g.at(x, y) ? '#' : '.';
  }
  return text;
}

TEST(GlyphTables, EveryCodeIsDrawnAndDistinctExceptTheBlanks) {
  for (const Table& table : kTables) {
    std::set<std::vector<uint8_t>> seen;
    for (int code = 0; code < 256; ++code) {
      const Glyph g = table.glyph(code);
      const bool expectBlank = code == 0 || code == 32 || code == 255;
      EXPECT_EQ(g.blank(), expectBlank) << table.name << " code " << code;
      if (!expectBlank) {
        EXPECT_TRUE(seen.insert(g.rows).second) << table.name << " code " << code << " repeats";
      }
    }
  }
}

// Code 24: a head that widens row by row from a narrow tip, then a narrower stem of equal rows below
// it, the whole figure one run per row and mirror-symmetric. A down arrow, a triangle or a double
// arrow fails one of these.
TEST(GlyphTables, Code24IsAnUpwardArrow) {
  for (const Table& table : kTables) {
    const Glyph g = table.glyph(24);
    SCOPED_TRACE(std::string(table.name) + show(g));
    const auto rowRuns = runs(rowsUsed(g));
    ASSERT_EQ(rowRuns.size(), 1u) << "rows of the figure are not contiguous";
    const auto columnRuns = runs(columnsUsed(g));
    ASSERT_EQ(columnRuns.size(), 1u);
    const int left = columnRuns[0].first, right = left + columnRuns[0].second - 1;
    std::vector<int> widths;
    for (int y = rowRuns[0].first; y < rowRuns[0].first + rowRuns[0].second; ++y) {
      std::vector<bool> pixels;
      for (int x = 0; x < 8; ++x) pixels.push_back(g.at(x, y));
      EXPECT_EQ(runs(pixels).size(), 1u) << "row " << y << " has a gap";
      for (int x = left; x <= right; ++x) EXPECT_EQ(g.at(x, y), g.at(left + right - x, y)) << "row " << y;
      widths.push_back(std::popcount(g.rows[static_cast<size_t>(y)]));
    }
    size_t widest = 0;
    while (widest + 1 < widths.size() && widths[widest + 1] > widths[widest]) ++widest;
    EXPECT_LE(widths.front(), 2) << "no narrow tip";
    EXPECT_GE(widest, 1u) << "no widening head";
    const size_t stemRows = widths.size() - widest - 1;
    EXPECT_GE(stemRows, 2u) << "no stem";
    const uint8_t stem = g.rows[static_cast<size_t>(rowRuns[0].first) + widest + 1];
    for (size_t i = widest + 1; i < widths.size(); ++i)
      EXPECT_EQ(g.rows[static_cast<size_t>(rowRuns[0].first) + i], stem) << "stem changes";
    EXPECT_LT(std::popcount(stem), widths[widest]);
  }
}

// Code 19: two equal marks side by side with an empty column between them, each a tall bar, one
// blank row and a shorter dot below.
TEST(GlyphTables, Code19IsADoubleExclamationMark) {
  for (const Table& table : kTables) {
    const Glyph g = table.glyph(19);
    SCOPED_TRACE(std::string(table.name) + show(g));
    const auto columnRuns = runs(columnsUsed(g));
    ASSERT_EQ(columnRuns.size(), 2u) << "not two marks";
    ASSERT_EQ(columnRuns[0].second, columnRuns[1].second) << "marks of different width";
    const int shift = columnRuns[1].first - columnRuns[0].first;
    const uint8_t leftMask =
        static_cast<uint8_t>(((1u << columnRuns[0].second) - 1) << (8 - columnRuns[0].first - columnRuns[0].second));
    for (int y = 0; y < g.height(); ++y) {
      const uint8_t row = g.rows[static_cast<size_t>(y)];
      EXPECT_EQ(static_cast<uint8_t>((row & leftMask) >> shift), static_cast<uint8_t>(row & ~leftMask))
          << "marks differ on row " << y;
    }
    const auto rowRuns = runs(rowsUsed(g));
    ASSERT_EQ(rowRuns.size(), 2u) << "not a bar and a dot";
    EXPECT_GE(rowRuns[0].second, 3) << "bar too short";
    EXPECT_GT(rowRuns[0].second, rowRuns[1].second);
    EXPECT_EQ(rowRuns[1].first - (rowRuns[0].first + rowRuns[0].second), 1) << "gap above the dot";
  }
}

// Box-drawing glyphs must reach exactly the cell edges their lines lead to, and a line that runs
// through a cell must leave it where it entered, so frames join up across cells. Blocks fill their
// part of the cell and nothing else.
TEST(GlyphTables, BoxDrawingAndBlocksMeetTheCellEdges) {
  struct Box {
    int code;
    bool top, bottom, left, right;
  };
  const Box boxes[] = {
      {179, true, true, false, false},  {196, false, false, true, true}, {197, true, true, true, true},
      {218, false, true, false, true},  {191, false, true, true, false}, {192, true, false, false, true},
      {217, true, false, true, false},  {180, true, true, true, false},  {195, true, true, false, true},
      {186, true, true, false, false},  {205, false, false, true, true}, {201, false, true, false, true},
      {187, false, true, true, false},  {200, true, false, false, true}, {188, true, false, true, false},
      {206, true, true, true, true},
  };
  for (const Table& table : kTables) {
    for (const Box& box : boxes) {
      const Glyph g = table.glyph(box.code);
      SCOPED_TRACE(std::string(table.name) + " code " + std::to_string(box.code) + show(g));
      const int bottom = g.height() - 1;
      bool left = false, right = false;
      for (int y = 0; y < g.height(); ++y) left |= g.at(0, y), right |= g.at(7, y);
      EXPECT_EQ(g.rows[0] != 0, box.top);
      EXPECT_EQ(g.rows[static_cast<size_t>(bottom)] != 0, box.bottom);
      EXPECT_EQ(left, box.left);
      EXPECT_EQ(right, box.right);
      if (box.top && box.bottom) {
        EXPECT_EQ(g.rows[0], g.rows[static_cast<size_t>(bottom)]);
      }
    }
    const Glyph full = table.glyph(219), lower = table.glyph(220), leftHalf = table.glyph(221),
                right = table.glyph(222), upper = table.glyph(223);
    for (int y = 0; y < full.height(); ++y) {
      const size_t i = static_cast<size_t>(y);
      EXPECT_EQ(full.rows[i], 0xFF) << table.name << " 219 row " << y;
      EXPECT_EQ(lower.rows[i] ^ upper.rows[i], 0xFF) << table.name << " 220/223 row " << y;
      EXPECT_TRUE(lower.rows[i] == 0 || lower.rows[i] == 0xFF) << table.name << " 220 row " << y;
      EXPECT_EQ(leftHalf.rows[i], 0xF0) << table.name << " 221 row " << y;
      EXPECT_EQ(right.rows[i], 0x0F) << table.name << " 222 row " << y;
    }
    EXPECT_EQ(lower.rows.front(), 0) << table.name;
    EXPECT_EQ(lower.rows.back(), 0xFF) << table.name;
  }
}

// The build step takes the 8 x 16 glyphs by position; it must refuse a font whose own Unicode table
// says they are elsewhere, rather than build a program that draws the wrong characters.
class FontBuildStep : public ::testing::Test {
 protected:
  void SetUp() override {
    // A cross build (Windows) runs the converter on the build machine, not where the tests run.
    if (std::string(ZR_FONTCONV).empty()) GTEST_SKIP() << "the font converter runs on the build machine";
    fontconv = ZR_FONTCONV;
    ASSERT_TRUE(std::filesystem::exists(fontconv)) << fontconv;
    ASSERT_TRUE(std::filesystem::exists(kSourceFont));
    ASSERT_TRUE(std::filesystem::exists(kSmallFont));
    directory = std::filesystem::temp_directory_path() / ("fonts_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    gzFile in = gzopen(kSourceFont, "rb");
    ASSERT_NE(in, nullptr);
    uint8_t buffer[4096];
    int n;
    while ((n = gzread(in, buffer, sizeof buffer)) > 0) psf.insert(psf.end(), buffer, buffer + n);
    gzclose(in);
    ASSERT_GT(psf.size(), 4u + 256 * 16);
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  // Unicode lists of each glyph, as byte ranges of the table after the glyphs.
  std::vector<std::vector<uint8_t>> unicodeLists() const {
    std::vector<std::vector<uint8_t>> lists;
    size_t at = 4 + 256 * 16;
    for (int code = 0; code < 256; ++code) {
      std::vector<uint8_t> list;
      while (at + 1 < psf.size()) {
        list.push_back(psf[at]), list.push_back(psf[at + 1]);
        at += 2;
        if (list[list.size() - 2] == 0xFF && list.back() == 0xFF) break;
      }
      lists.push_back(list);
    }
    return lists;
  }

  // Writes a font with the given mode and Unicode lists and runs the build step on it.
  int convert(uint8_t mode, const std::vector<std::vector<uint8_t>>& lists) {
    std::vector<uint8_t> font(psf.begin(), psf.begin() + 4 + 256 * 16);
    font[2] = mode;
    for (const auto& list : lists) font.insert(font.end(), list.begin(), list.end());
    const std::string fontPath = (directory / "font.psf.gz").string();
    gzFile out = gzopen(fontPath.c_str(), "wb");
    if (!out) return -1;
    gzwrite(out, font.data(), static_cast<unsigned>(font.size()));
    gzclose(out);
    const std::string command = fontconv.string() + " " + (directory / "out.cpp").string() + " " + fontPath + " " +
                                kSmallFont + " 2>" + (directory / "stderr").string();
    return std::system(command.c_str());
  }

  static constexpr const char* kSourceFont = "/usr/share/consolefonts/default8x16.psf.gz";
  static constexpr const char* kSmallFont = "/usr/share/fonts/pc/Px_IBM_CGA.ttf";
  std::filesystem::path fontconv, directory;
  std::vector<uint8_t> psf;
};

TEST_F(FontBuildStep, AcceptsTheFontAsItIsAndRefusesOneOutOfOrder) {
  const auto lists = unicodeLists();
  const uint8_t mode = psf[2];
  EXPECT_EQ(convert(mode, lists), 0);
  EXPECT_TRUE(std::filesystem::exists(directory / "out.cpp"));
  std::filesystem::remove(directory / "out.cpp");

  struct Case {
    const char* what;
    int first, second;  // codes whose table entries are swapped
  };
  const Case cases[] = {{"arrows", 24, 25}, {"double exclamation", 19, 20}, {"box drawing", 179, 180},
                        {"full block", 219, 220}, {"a with acute", 160, 161}, {"letters", 65, 66},
                        {"digits", 48, 49}};
  for (const Case& c : cases) {
    auto swapped = lists;
    std::swap(swapped[static_cast<size_t>(c.first)], swapped[static_cast<size_t>(c.second)]);
    EXPECT_NE(convert(mode, swapped), 0) << c.what;
    EXPECT_FALSE(std::filesystem::exists(directory / "out.cpp")) << c.what;
  }
  EXPECT_NE(convert(static_cast<uint8_t>(mode & ~0x06), {}), 0) << "no Unicode table";
  EXPECT_NE(convert(mode, {lists.begin(), lists.begin() + 100}), 0) << "table cut short";
  EXPECT_FALSE(std::filesystem::exists(directory / "out.cpp"));
}

}  // namespace

// The picture: display memory composed into the 640 x 400 image (cells, blink, 40-column doubling,
// graphics colours, cursor shapes), and PNG files read back through libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fonts/cp437_fonts.h"
#include "platform/frame.h"
#include "platform/shared/picture/picture.h"
#include "platform/shared/png/png_writer.h"
#include "tests/support/folder_permissions.h"

namespace {

using picture::Image;
using picture::paletteColour;
using picture::Rgb;

constexpr Rgb rgb(uint32_t value) {
  return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

TEST(Palette, TheSixteenTextColours) {
  const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(paletteColour(colour), rgb(expected[colour])) << colour;
}

// Where a text cell lands in the image and how wide its pixels are.
struct CellBox {
  int left, top, scaleX;
};

CellBox cellBox(int width, int row, int column) {
  const int scaleX = width == 40 ? 2 : 1;
  return {(column - 1) * 8 * scaleX, (row - 1) * 16, scaleX};
}

// Compares one cell of the image with its glyph drawn in `foreground` on `background`.
::testing::AssertionResult cellShows(const Image& image, CellBox box, int code, Rgb foreground, Rgb background) {
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8 * box.scaleX; ++x) {
      const bool set = (fonts::kGlyphs8x16[code][y] >> (7 - x / box.scaleX)) & 1;
      const Rgb want = set ? foreground : background;
      const Rgb got = image.at(box.left + x, box.top + y);
      if (!(got == want))
        return ::testing::AssertionFailure() << "pixel (" << box.left + x << ", " << box.top + y << ") of code " << code;
    }
  }
  return ::testing::AssertionSuccess();
}

// Counts the pixels of the image outside a rectangle that are not `colour`.
int strayPixels(const Image& image, int left, int top, int width, int height, Rgb colour) {
  int stray = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const bool inside = x >= left && x < left + width && y >= top && y < top + height;
      if (!inside && !(image.at(x, y) == colour)) ++stray;
    }
  return stray;
}

TEST(ComposeText, CellsLandAtTheirPlaceInTheirColours) {
  struct Case {
    int width, row, column;
  };
  // Corners of both widths; row 2 of 40 columns catches a stride of 40 in place of the frame's 80.
  const Case cases[] = {{80, 1, 1}, {80, 25, 80}, {80, 13, 41}, {40, 1, 40}, {40, 2, 1}, {40, 25, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " columns, row " + std::to_string(c.row) + " column " +
                 std::to_string(c.column));
    platform::Frame frame;
    frame.width = c.width;
    frame.cells.fill({32, platform::makeAttribute(7, 0, false)});
    frame.cell(c.row, c.column) = {'A', platform::makeAttribute(14, 1, false)};
    Image image;
    picture::compose(frame, true, true, image);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    const CellBox box = cellBox(c.width, c.row, c.column);
    EXPECT_TRUE(cellShows(image, box, 'A', paletteColour(14), paletteColour(1)));
    EXPECT_EQ(strayPixels(image, box.left, box.top, 8 * box.scaleX, 16, paletteColour(0)), 0);
  }
}

TEST(ComposeText, AttributeBitsAndBlinkPhases) {
  platform::Frame frame;
  frame.cell(1, 1) = {19, 0x9C};  // blinking light red on blue
  frame.cell(1, 2) = {24, 0xF2};  // blinking green on light grey: bit 7 is blink, not a bright background
  frame.cell(1, 3) = {219, 0x4F};  // steady white on red
  Image image;
  for (bool visible : {true, false, true}) {  // one image reused: nothing of the last phase may remain
    SCOPED_TRACE(visible ? "characters shown" : "characters hidden");
    picture::compose(frame, visible, true, image);
    EXPECT_TRUE(cellShows(image, cellBox(80, 1, 1), visible ? 19 : 32, paletteColour(12), paletteColour(1)));
    EXPECT_TRUE(cellShows(image, cellBox(80, 1, 2), visible ? 24 : 32, paletteColour(2), paletteColour(7)));
    EXPECT_TRUE(cellShows(image, cellBox(80, 1, 3), 219, paletteColour(15), paletteColour(4)));
  }
}

TEST(ComposeGraphics, ColourNumbersThroughTheTableDoubledBothWays) {
  struct Case {
    int palette;
    int background;
    bool bright;
    int shown[4];
  };
  const Case cases[] = {
      {0, 10, true, {10, 10, 12, 14}},  // the race: colour 1 looks like the background
      {0, 1, false, {1, 2, 4, 6}},
      {1, 9, true, {9, 11, 13, 15}},
      {1, 0, false, {0, 3, 5, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("palette " + std::to_string(c.palette) + " background " + std::to_string(c.background));
    platform::Frame frame;
    frame.mode = platform::ScreenMode::Graphics;
    frame.width = 40;
    frame.graphicsPalette = static_cast<uint8_t>(c.palette);
    frame.graphicsBackground = static_cast<uint8_t>(c.background);
    frame.graphicsBright = c.bright;
    frame.cell(1, 1) = {'A', 0x07};  // graphics text lives in the pixels; the cell must not show
    for (int x = 0; x < platform::kPixelWidth; ++x)
      for (int y = 0; y < platform::kPixelHeight; ++y) frame.pixel(x, y) = static_cast<uint8_t>((x + 3 * y) % 4);
    Image image;
    picture::compose(frame, true, true, image);
    int wrong = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 640; ++x)
        if (!(image.at(x, y) == paletteColour(c.shown[frame.pixel(x / 2, y / 2)]))) ++wrong;
    EXPECT_EQ(wrong, 0);
  }
}

TEST(ComposeCursor, ShapesPlacesAndPhases) {
  struct Case {
    const char* what;
    int width, row, column;
    bool insert, shownByConsole, phase;
    int cellColumn;  // where it shows
    int rows;        // pixel rows at the bottom of the cell; 0: no cursor
  };
  const Case cases[] = {
      {"overwrite", 80, 5, 10, false, true, true, 10, 2},
      {"insert", 80, 5, 10, true, true, true, 10, 8},
      {"pending wrap", 80, 24, 81, false, true, true, 80, 2},
      {"40 columns, insert", 40, 25, 1, true, true, true, 1, 8},
      {"40 columns, pending wrap", 40, 3, 41, false, true, true, 40, 2},
      {"off phase", 80, 5, 10, false, true, false, 10, 0},
      {"not shown", 80, 5, 10, false, false, true, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Frame frame;
    frame.width = c.width;
    frame.cells.fill({32, platform::makeAttribute(12, 1, false)});
    frame.cursorVisible = c.shownByConsole;
    frame.cursorInsert = c.insert;
    frame.cursorRow = c.row;
    frame.cursorColumn = c.column;
    Image image;
    picture::compose(frame, true, c.phase, image);
    const CellBox box = cellBox(c.width, c.row, c.cellColumn);
    const int cellWidth = 8 * box.scaleX;
    EXPECT_EQ(strayPixels(image, box.left, box.top + 16 - c.rows, cellWidth, c.rows, paletteColour(1)), 0);
    for (int y = box.top + 16 - c.rows; y < box.top + 16; ++y)
      for (int x = box.left; x < box.left + cellWidth; ++x)
        ASSERT_EQ(image.at(x, y), paletteColour(12)) << "(" << x << ", " << y << ")";
  }
}

// Rows composed alone (a display redrawing the rows whose phase turned) equal the whole picture's
// rows; the others keep what the image held.
TEST(ComposeText, RowsAloneEqualTheWholePicturesRows) {
  platform::Frame frame;
  for (int column = 1; column <= 80; ++column) {
    frame.cell(3, column) = {static_cast<uint8_t>('A' + column % 26), 0x1E};
    frame.cell(25, column) = {static_cast<uint8_t>('a' + column % 26), 0x07};
  }
  frame.cell(7, 5) = {'B', 0x9C};  // blinking
  frame.cursorVisible = true;
  frame.cursorRow = 25;
  frame.cursorColumn = 9;
  struct Case {
    int first, last;
  };
  const Case cases[] = {{7, 7}, {25, 25}, {3, 7}, {0, 30}, {8, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE("rows " + std::to_string(c.first) + " to " + std::to_string(c.last));
    Image before, after, rows;
    picture::compose(frame, true, true, before);
    picture::compose(frame, false, false, after);
    rows = before;
    picture::composeTextRows(frame, false, false, c.first, c.last, rows);
    int wrong = 0;
    for (int y = 0; y < 400; ++y) {
      const int row = y / 16 + 1;
      const Image& want = row >= c.first && row <= c.last ? after : before;
      for (int x = 0; x < 640; ++x)
        if (!(rows.at(x, y) == want.at(x, y))) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    // And back: the cursor and the blinking cell come again in their rows.
    picture::composeTextRows(frame, true, true, c.first, c.last, rows);
    EXPECT_TRUE(rows.pixels == before.pixels);
  }
}

// A scratch directory per test, removed afterwards.
class PngFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = std::filesystem::temp_directory_path() /
                ("picture_test_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
  }
  void TearDown() override {
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(directory);
  }
  std::set<std::string> entries(const std::filesystem::path& where) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(where))
      names.insert(entry.path().lexically_relative(directory).string());
    return names;
  }

  std::filesystem::path directory;
};

// An image in which every channel takes many values, so swapped channels or shifted rows show.
Image patternImage() {
  Image image;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.at(x, y) = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x * 7 + y * 3)};
  return image;
}

// Reads `path` back through libpng: an 8-bit RGB 640 x 400 picture equal to `image`.
void expectReadsBackAs(const std::string& path, const Image& image) {
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&read, path.c_str())) << read.message;
  EXPECT_EQ(read.width, 640u);
  EXPECT_EQ(read.height, 400u);
  EXPECT_EQ(read.format, static_cast<png_uint_32>(PNG_FORMAT_RGB)) << "not 8-bit RGB without alpha";
  read.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(read));
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, bytes.data(), 0, nullptr)) << read.message;
  int wrong = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint8_t* p = &bytes[static_cast<size_t>(y * 640 + x) * 3];
      if (!(Rgb{p[0], p[1], p[2]} == image.at(x, y))) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(PngFiles, RoundTripThroughLibpng) {
  const std::string path = (directory / "frame.png").string();
  std::string error;
  ASSERT_TRUE(picture::writePng(path, Image{}, error)) << error;  // first a black one, then replaced
  const Image image = patternImage();
  ASSERT_TRUE(picture::writePng(path, image, error)) << error;
  EXPECT_EQ(entries(directory), std::set<std::string>{"frame.png"}) << "temporary file left behind";
  expectReadsBackAs(path, image);
}

// The encoder of the builds without libpng: 768,400 bytes of scan lines over 12 stored blocks,
// the last one short, each with its own length, then the checksums.
TEST_F(PngFiles, StoredEncoderReadsBackThroughLibpng) {
  const std::string path = (directory / "stored.png").string();
  const Image image = patternImage();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::string error;
  EXPECT_TRUE(picture::encodePngStored(file, image, error)) << error;
  ASSERT_EQ(std::fclose(file), 0);
  expectReadsBackAs(path, image);
}

TEST_F(PngFiles, FailuresReportAndLeaveNothingBehind) {
  std::filesystem::create_directory(directory / "taken.png");
  std::filesystem::create_directory(directory / "locked");
  std::filesystem::permissions(directory / "locked", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
  { std::ofstream(directory / "plain") << "x"; }
  struct Case {
    const char* what;
    std::filesystem::path path;
  };
  std::vector<Case> cases = {
      {"missing directory", directory / "absent" / "frame.png"},
      {"a file in place of the directory", directory / "plain" / "frame.png"},
      {"a directory in place of the file", directory / "taken.png"},
  };
  if (readOnlyFoldersRefuseWrites()) cases.push_back({"read-only directory", directory / "locked" / "frame.png"});
  const std::set<std::string> before = entries(directory);
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(picture::writePng(c.path.string(), patternImage(), error)) << c.what;
    EXPECT_NE(error.find(c.path.filename().string()), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(entries(directory), before) << c.what;
  }
  Image broken;
  broken.pixels.resize(10);
  std::string error;
  EXPECT_FALSE(picture::writePng((directory / "broken.png").string(), broken, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(entries(directory), before);
}

}  // namespace

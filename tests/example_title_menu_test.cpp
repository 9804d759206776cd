// The example script that walks from the title through the menu and the instructions to Esc.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/script_output.h"

namespace {

TEST(ExampleScript, TitleMenuInstructionsAndBack) {
  const auto run = testing_support::runScript(testing_support::readSourceFile("examples/title_menu_instructions.zr"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.screens.size(), 4u);
  const auto& title = run.screens[0];
  EXPECT_NE(title.header.find("mode=text width=80 cursor=24,1"), std::string::npos) << title.header;
  EXPECT_EQ(title.trimmed(5), "   ██████  ██████  █       ██████   ███          █████    ████    ████  █████");
  EXPECT_EQ(title.trimmed(23), std::string(26, ' ') + "Premi un tasto per iniziare.");
  const auto& menu = run.screens[1];
  EXPECT_EQ(menu.trimmed(5), std::string(24, ' ') + " $ ‼ $  Z E L T O   R A C E  $ ‼ $");
  EXPECT_EQ(menu.trimmed(14), "       1   > per le istruzioni.");
  EXPECT_EQ(menu.trimmed(23), "      Suono   > attivo.");
  const auto& instructions = run.screens[2];
  EXPECT_EQ(instructions.trimmed(4), std::string(16, ' ') + "Z E L T O    R A C E  -  I S T R U Z I O N I");
  EXPECT_EQ(instructions.trimmed(12), "     500 $.Cercate di investirli bene !");
  EXPECT_EQ(instructions.trimmed(8), std::string(12, ' ') + "Benvenuti alla corsa   dei  cavalli  che vi fará   tremare");
  // The menu again, drawn fresh, after S switched the sound off.
  const auto& again = run.screens[3];
  EXPECT_EQ(again.trimmed(8), "");
  EXPECT_EQ(again.trimmed(23), "      Suono   > disattivo.");

  // The instructions' attrs dump, right after their screen dump: the frame rows and the heading
  // are light cyan on red in every cell, the text light green on red from column 13, and the
  // last row is left grey on black.
  std::istringstream lines(run.out.substr(run.out.find(instructions.header)));
  std::string line;
  for (int skip = 0; skip < 26; ++skip) std::getline(lines, line);
  std::vector<std::string> attrs;
  while (attrs.size() < 25 && std::getline(lines, line)) attrs.push_back(line);
  ASSERT_EQ(attrs.size(), 25u);
  auto cells = [](const std::string& code, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += code;
    return text;
  };
  for (int row : {1, 4, 7}) EXPECT_EQ(attrs[static_cast<size_t>(row - 1)], cells("B4", 80)) << "row " << row;
  EXPECT_EQ(attrs[7], cells("B4", 12) + cells("A4", 58) + cells("B4", 10)) << "row 8";
  EXPECT_EQ(attrs[24], cells("70", 80)) << "row 25";
}

}  // namespace

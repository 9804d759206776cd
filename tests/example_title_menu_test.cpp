// The example script that walks from the title through the menu and the instructions to Esc.
#include <gtest/gtest.h>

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
  // The heading's cells: light cyan on red.
  EXPECT_NE(run.out.find("B4B4B4"), std::string::npos);
}

}  // namespace

// The example script that registers two players and places their bets up to the start prompt.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/script_output.h"

namespace {

int countLines(const std::string& out, const std::string& start) {
  int count = 0;
  size_t at = 0;
  while ((at = out.find("\n" + start, at)) != std::string::npos) {
    ++count;
    ++at;
  }
  return count;
}

TEST(ExampleScript, RegistrationAndBetsToTheStartPrompt) {
  const auto run = testing_support::runScript(testing_support::readSourceFile("examples/registration_and_bets.zr"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.screens.size(), 3u);

  // The refused number of players: a cleared screen, the question again, the cursor at the answer.
  const auto& again = run.screens[0];
  EXPECT_NE(again.header.find("cursor=10,38"), std::string::npos) << again.header;
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(again.trimmed(r), r == 10 ? std::string(13, ' ') + "Quanti giocatori (1-4)?" : "") << "row " << r;
  }

  // The long name and its message during the pause.
  const auto& longName = run.screens[1];
  EXPECT_EQ(longName.trimmed(12), std::string(9, ' ') + "COME TI CHIAMI GIOC.  1 ? Massimiliano");
  EXPECT_EQ(longName.trimmed(21), std::string(17, ' ') + "Per favore,batti nomi con meno di 8 lettere.");

  // The bets: the accented name as typed, without the character that code page 437 lacks.
  const auto& bets = run.screens[2];
  EXPECT_EQ(bets.trimmed(2), "José $ 500           Bea $ 500");
  EXPECT_EQ(bets.trimmed(7), std::string(21, ' ') + "-------- LISTA CAVALLI --------");
  EXPECT_EQ(bets.trimmed(12), std::string(28, ' ') + "4 .  Speedy Gonzale");
  EXPECT_EQ(bets.trimmed(14), "    I cavalli sono sulla linea di partenza.Premi un tasto per farli partire.");
  EXPECT_EQ(bets.trimmed(17), "    José,su che cavallo punti (batti il numero)? 2");
  EXPECT_EQ(bets.trimmed(18), "    Bea,su che cavallo punti (batti il numero)? 5");
  EXPECT_EQ(bets.trimmed(19), "    José,quanto punti su Turbine       ? 500");
  EXPECT_EQ(bets.trimmed(20), "    Bea,quanto punti su Turbo Diesel  ? 05");
  EXPECT_EQ(bets.trimmed(21), "");

  // One beep for each refusal: the count, the long name, horse 6, the stake of 40000.
  EXPECT_EQ(countLines(run.out, "beep t="), 4);
  EXPECT_NE(run.out.find("\nplayer.1.name=José\n"), std::string::npos);
  EXPECT_NE(run.out.find("\nplayer.1.cash=0\n"), std::string::npos);
  EXPECT_NE(run.out.find("\nplayer.1.stake=500\n"), std::string::npos);
  EXPECT_NE(run.out.find("\nplayer.2.cash=495\n"), std::string::npos);
  EXPECT_NE(run.out.find("\nplayer.2.horse=5\n"), std::string::npos);
}

}  // namespace

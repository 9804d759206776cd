// The instructions: paragraphs whose runs of blanks make the screen's own wrapping at column 80
// break them at word boundaries, every continuation row starting at column 6.
#include <string>

#include "game/game.h"

namespace game {

namespace {
// Shows the rules on one screen and returns at a key press, after which the flow goes back to the
// menu. The text relies on an 80-column screen: blanks pads each paragraph so that its wrapped
// rows line up, and changing a word means recounting the padding after it.
std::string blanks(size_t count) { return std::string(count, ' '); }
}  // namespace

void Game::showInstructions() {
  console_.clear();
  console_.locate(4, 17);
  console_.writeLine("Z E L T O    R A C E  -  I S T R U Z I O N I");
  console_.setColor(10);
  console_.locate(8, 13);
  console_.writeLine("Benvenuti alla corsa" + blanks(3) + "dei" + blanks(2) + "cavalli" + blanks(2) +
                     "che vi far\xA0" + blanks(3) + "tremare");
  console_.writeLine(blanks(5) + "fino all'ultimo !");
  // The first row holds 11 + 54 + 2 + 5 = 72 characters; 13 blanks make 85, so the next word
  // starts at column 6 of the following row.
  console_.writeLine(blanks(11) + "A questa divertente simulazione possono partecipare da" + blanks(2) + "1 a 4" +
                     blanks(13) + "giocatori.Inizialmente il capitale a vostra disposizione sar\xA0 di" +
                     blanks(16) + "500 $.Cercate di investirli bene !");
  console_.writeLine(blanks(11) + "All'inizio vorrei sapere quanti giocatori intendono parteci-" + blanks(14) +
                     "pare e,successivamente,su che cavallo intendono puntare e quanto" + blanks(16) +
                     "rischiano su di lui.");
  console_.writeLine(blanks(11) + "Rispondete al mio quiz e poi..... armatevi di binocolo e" + blanks(18) +
                     "seguite la corsa" + blanks(2) + "!!!");
  console_.setColor(14);
  console_.locate(20, 1);
  // checkNumericEntry does this: an answer of one to eight zeros leaves the game.
  console_.writeLine(blanks(8) + "N.B.: Per interrompere il gioco premi '0' in un input numerico.");
  console_.locate(23, 27);
  console_.setColor(14, 2);
  console_.writeLine("Premi un tasto per continuare.");
  console_.waitKey();
}

}  // namespace game

// The title screen: the name in block letters, the credits, and a wait for any key that draws
// one random number per pass.
#include <array>
#include <string>
#include <string_view>

#include "game/game.h"

namespace game {

namespace {

// The block letters, one text per row, drawn with '#' for the full block (code 219):
// Z E L T O in columns 4-40 and R A C E in columns 50-77.
constexpr std::array<std::string_view, 5> kBlockRows = {
    "   ######  ######  #       ######   ###          #####    ####    ####  #####",
    "       #   #       #         #     #   #         #    #  #    #  #      #",
    "     ##    ####    #         #     #   #         #####   ######  #      ##",
    "    #      #       #         #     #   #         #  #    #    #  #      #",
    "   ######  ######  ######    #      ###          #   #   #    #   ####  #####",
};

constexpr std::string_view kAuthorCredit = "Zelto Race Team";                             // 15 characters
constexpr std::string_view kOwnershipNotice = "(C) 2026 Zelto Race Team: opera libera.";  // 39 characters
constexpr std::string_view kDownloadAddress = "zelto-race.example/gioco";                 // 24 characters
constexpr std::string_view kLicenceFirst = "Zelto Race e' software libero: puoi copiarlo, darlo ad altri e cambiarlo,";
constexpr std::string_view kLicenceSecond = "purche' questa nota resti con ogni copia. Non viene data alcuna garanzia.";
static_assert(kAuthorCredit.size() == 15 && kOwnershipNotice.size() == 39 && kDownloadAddress.size() == 24);
static_assert(kLicenceFirst.size() == 73 && kLicenceSecond.size() == 73);

std::string blockRow(std::string_view pattern) {
  std::string row(pattern);
  for (char& c : row) c = (c == '#') ? '\xDB' : ' ';
  return row;
}

}  // namespace

void Game::showTitle() {
  console_.locate(5, 1);
  for (std::string_view pattern : kBlockRows) console_.writeLine(blockRow(pattern));
  console_.setColor(5, 2);
  console_.locate(11, 35);
  console_.writeLine(std::string(kAuthorCredit));
  console_.setColor(11, 10);
  console_.locate(17, 23);
  console_.writeLine(std::string(kOwnershipNotice));
  console_.locate(18, 16);
  console_.writeLine("Scaricabile gratuitamente da " + std::string(kDownloadAddress));
  console_.locate(19, 4);
  console_.writeLine(std::string(kLicenceFirst));
  console_.locate(20, 4);
  console_.writeLine(std::string(kLicenceSecond));
  console_.setColor(14, 2);
  console_.locate(23, 27);
  console_.writeLine("Premi un tasto per iniziare.");
  for (;;) {
    const std::string key = console_.waitKeyPass();
    console_.rnd();
    if (!key.empty()) return;
  }
}

}  // namespace game

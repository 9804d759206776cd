// The five runners' names, each exactly 14 characters: the stake prompt's layout counts on it.
#include "game/game.h"

namespace game {

const std::array<std::string, 5> HORSE_NAMES = {"Furia d' oro  ", "Turbine       ", "Catorcione    ",
                                                "Speedy Gonzale", "Turbo Diesel  "};

}  // namespace game

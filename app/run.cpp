#include "app/run.h"

#include "console/console.h"
#include "console/graphics.h"
#include "console/host.h"
#include "console/sound.h"

namespace app {

int runGame(platform::Platform& platform, const std::function<void(game::Game&)>& configure,
            const std::function<int(game::Game&, int)>& atEnd) {
  console::Host host(platform);
  console::Console console(host);
  console::Graphics graphics(console);
  console::Sound sound(host);
  game::Game game(console, graphics, sound);
  if (configure) configure(game);
  int status = 0;
  try {
    game.run();
  } catch (const console::ProgramEnd& end) {
    if (end.lastScreenStays) host.showLastScreen();
    status = end.status;
  }
  return atEnd ? atEnd(game, status) : status;
}

}  // namespace app

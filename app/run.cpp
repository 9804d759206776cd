#include "app/run.h"

#include "console/console.h"
#include "console/graphics.h"
#include "console/host.h"
#include "console/sound.h"

namespace app {

int runGame(platform::Platform& platform, const std::function<void(game::Game&)>& configure) {
  console::Host host(platform);
  console::Console console(host);
  console::Graphics graphics(console);
  console::Sound sound(host);
  game::Game game(console, graphics, sound);
  if (configure) configure(game);
  try {
    game.run();
    return 0;
  } catch (const console::ProgramEnd& end) {
    if (end.lastScreenStays) host.showLastScreen();
    return end.status;
  }
}

}  // namespace app

#include "app/headless_run.h"

#include <memory>

#include "app/options.h"
#include "app/run.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"

namespace app {

int runHeadless(const std::string& scriptText, int64_t startOfDayMicros, std::ostream& out, std::ostream& err) {
  platform::headless::ParseResult parsed = platform::headless::parseScript(scriptText);
  if (!parsed.script) {
    err << "zelto-race: script line " << parsed.errorLine << ": " << parsed.error << '\n';
    return kExitScriptError;
  }
  auto script = std::make_shared<const platform::headless::Script>(std::move(*parsed.script));
  platform::headless::HeadlessPlatform headless(script, startOfDayMicros, out, err);
  int status = runGame(headless, [&headless](game::Game& game) {
    headless.setStateProvider([&game] { return game.stateText(); });
  });
  out.flush();
  return status;
}

}  // namespace app

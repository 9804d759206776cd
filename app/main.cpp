// Placeholder until the command line is written: runs the headless backend with no script.
#include <iostream>

#include "app/run.h"
#include "platform/headless/headless_platform.h"

int main() {
  platform::headless::HeadlessPlatform platform(nullptr, 12LL * 3600 * 1000000, std::cout, std::cerr);
  return app::runGame(platform);
}

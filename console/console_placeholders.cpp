// Placeholder definitions so that the program links while the console is being written.
// Each is replaced by the real routine in its own file; this file goes away at the end.
#include "console/console.h"

namespace console {

Console::Console(Host& host) : host_(host) {}
void Console::textMode(int, int) {}
void Console::setWidth(int) {}
void Console::hideKeyBar() {}
int Console::width() const { return host_.frame().width; }
void Console::setColor(std::optional<int>, std::optional<int>, std::optional<int>) {}
void Console::locate(std::optional<int>, std::optional<int>) {}
void Console::clear() {}
int Console::cursorRow() const { return host_.frame().cursorRow; }
int Console::cursorColumn() const { return host_.frame().cursorColumn; }
void Console::write(const std::string&) {}
void Console::writeLine(const std::string&) {}
void Console::spaces(int) {}
void Console::tab(int) {}
std::string Console::numberText(float) { return {}; }
std::string Console::formatNumber(float) { return {}; }
std::string Console::inkey() {
  host_.pump();
  return {};
}
void Console::beep() {}
void Console::trapBreak(uint8_t, uint8_t, std::function<void()>) {}
float Console::timer() { return 0; }
std::string Console::timeOfDay() { return "00:00:00"; }
void Console::waitSeconds(double) {}
void Console::randomize(double) {}
float Console::rnd() { return 0; }
std::string Console::inputLine(const std::string&) { return {}; }

}  // namespace console

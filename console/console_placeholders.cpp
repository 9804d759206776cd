// Placeholder definition so that the program links while the line input is being written.
#include "console/console.h"

namespace console {

std::string Console::inputLine(const std::string&) { return {}; }

}  // namespace console

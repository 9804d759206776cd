#pragma once
// The program's parts in shared objects of their own (the window, the PNG encoder), loaded only
// when they are needed, so that a run that needs neither loads none of their libraries.
#include <string>

namespace platform::shared {

// Loads the part `partFile` (zelto-race-window, with the system's suffix for a loadable module:
// zelto-race-window.so, zelto-race-window.dll): beside the program first (a build tree), then
// where the install rules put it, seen from the program's place and as installed. A part must come
// from the same build as the program: it says which with zelto_race_module_build(). Returns the
// part's function `entry`, which stays loaded to the end of the process; or nullptr, with `why`
// set to "the PART part is missing (...)" or "the PART part does not belong to this program (...)",
// PART being `partName`.
void* openProgramEntry(const char* partFile, const char* entry, const char* partName, std::string& why);

}  // namespace platform::shared

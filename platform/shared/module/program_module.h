#pragma once
// The program's parts in shared objects of their own (the window, the PNG encoder), loaded only
// when they are needed, so that a run that needs neither loads none of their libraries.
#include <string>

namespace platform::shared {

struct ProgramModule {
  void* handle = nullptr;   // for dlsym; it stays loaded to the end of the process
  bool otherBuild = false;  // a file of that name was there, from another build of the program
  std::string why;          // without a handle: why the part does not load, or where it was looked for
};

// Loads the part `fileName` (zelto-race-window.so): beside the program first (a build tree), then
// where the install rules put it, seen from the program's place and as installed. A part must come
// from the same build as the program: it says which with zelto_race_module_build().
ProgramModule openProgramModule(const char* fileName);

}  // namespace platform::shared

// Linked into the tests that open SDL's video and audio drivers. Those drivers load X11 and audio
// modules at run time and unload them at exit; what the modules allocate for themselves is then
// reported as leaks from unloaded ("unknown") modules, which can be neither fixed here nor named in a
// suppression list. Leak checking stays on for every other test; address and undefined-behaviour
// checks stay on for these.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

#pragma once
// Setting and removing environment variables in a test, on every system.
#include <cstdlib>

#ifdef _WIN32
inline void setEnvironment(const char* name, const char* value) { _putenv_s(name, value); }
inline void unsetEnvironment(const char* name) { _putenv_s(name, ""); }  // an empty value removes it
#else
inline void setEnvironment(const char* name, const char* value) { setenv(name, value, 1); }
inline void unsetEnvironment(const char* name) { unsetenv(name); }
#endif

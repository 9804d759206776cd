#pragma once
// Whether a folder without write permission stops this process from creating files in it: not
// for root, and not on Windows, where a folder's read-only flag leaves its contents writable.
#ifdef _WIN32
inline bool readOnlyFoldersRefuseWrites() { return false; }
#else
#include <unistd.h>

inline bool readOnlyFoldersRefuseWrites() { return geteuid() != 0; }
#endif

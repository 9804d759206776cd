#pragma once
// The bytes the C library's heap holds in blocks in use: for tests that watch for growth.
#include <cstddef>

#ifdef _WIN32
#include <malloc.h>

inline size_t heapBytesInUse() {
  _HEAPINFO entry{};
  size_t used = 0;
  while (_heapwalk(&entry) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) used += entry._size;
  }
  return used;
}
#else
#include <malloc.h>

inline size_t heapBytesInUse() { return mallinfo2().uordblks; }
#endif

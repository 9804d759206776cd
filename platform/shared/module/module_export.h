#pragma once
// Marks the entry points that a part of the program exports: a DLL exports what is marked, a
// shared object built with hidden visibility what is made visible.
#ifdef _WIN32
#define ZR_MODULE_EXPORT __declspec(dllexport)
#else
#define ZR_MODULE_EXPORT __attribute__((visibility("default")))
#endif

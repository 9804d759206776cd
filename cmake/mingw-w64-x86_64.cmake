# Cross-compiling for 64-bit Windows with Debian's mingw-w64. The -posix compilers are the ones
# with C++ threads (std::thread, std::mutex); the plain names are the win32-threads builds.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZR_MINGW_TRIPLE}-windres)
# Libraries come from the toolchain's own tree and from the ones built for it (ZR_WINDOWS_DEPS).
set(CMAKE_FIND_ROOT_PATH /usr/${ZR_MINGW_TRIPLE} $ENV{ZR_WINDOWS_DEPS} ${ZR_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs and the build's own steps run under Wine, their output passed on through files.
find_program(ZR_WINE NAMES wine)
if(ZR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR bash ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh ${ZR_WINE})
endif()

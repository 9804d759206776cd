# Every source list of the program, once: the native build (CMakeLists.txt), the browser build
# (cmake/web.cmake) and any other build of the same sources make their targets from these.

# Glyph tables: converted from Debian's code-page-437 fonts by our own build step, fontconv.
set(ZR_FONT_8X16 "/usr/share/consolefonts/default8x16.psf.gz" CACHE FILEPATH "8 x 16 code-page-437 PSF1 font")
set(ZR_FONT_8X8 "/usr/share/fonts/pc/Px_IBM_CGA.ttf" CACHE FILEPATH "8 x 8 pixel TrueType font")
set(ZR_FONTCONV_SOURCES tools/fontconv.cpp platform/shared/text/cp437.cpp)

# console: platform-free models; game: the game on the console layer.
file(GLOB ZR_CONSOLE_SOURCES CONFIGURE_DEPENDS console/*.cpp)
file(GLOB ZR_GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp)

# Shared by the backends: the picture and code-page-437 text; files written beside and renamed,
# with the CRC-32 of PNG and recordings; PNG files (libpng in a part of its own natively, the
# stored encoder where there is none); what every real-time backend shares (tone stream, refresh
# pacer, typed text as keys); the program's loadable parts.
file(GLOB ZR_PICTURE_SOURCES CONFIGURE_DEPENDS platform/shared/picture/*.cpp platform/shared/text/*.cpp)
# The calls that differ between POSIX systems and Windows, one file of each kind for each.
if(WIN32)
  set(ZR_SYSTEM_SOURCES platform/shared/system/system_files_windows.cpp platform/shared/system/system_process_windows.cpp)
else()
  set(ZR_SYSTEM_SOURCES platform/shared/system/system_files_posix.cpp platform/shared/system/system_process_posix.cpp)
endif()
file(GLOB ZR_FILE_SOURCES CONFIGURE_DEPENDS platform/shared/file/*.cpp platform/shared/checksum/*.cpp)
set(ZR_PNG_WRITER_SOURCES platform/shared/png/png_writer.cpp platform/shared/png/png_encode_stored.cpp)
set(ZR_PNG_MODULE_CALLER_SOURCES platform/shared/png/png_encode_module.cpp)
set(ZR_PNG_MODULE_SOURCES platform/shared/png/module/png_encode_libpng.cpp)
file(GLOB ZR_REALTIME_SOURCES CONFIGURE_DEPENDS platform/shared/sound/*.cpp platform/shared/refresh/*.cpp
     platform/shared/keys/*.cpp)
set(ZR_PROGRAM_MODULE_SOURCES platform/shared/module/program_module.cpp)

# Backends, and recording and replaying around any of them.
file(GLOB ZR_HEADLESS_SOURCES CONFIGURE_DEPENDS platform/headless/*.cpp)
file(GLOB ZR_RECORD_SOURCES CONFIGURE_DEPENDS platform/record/*.cpp)
file(GLOB ZR_SDL_SOURCES CONFIGURE_DEPENDS platform/sdl/*.cpp platform/sdl/private/*.cpp)
set(ZR_SDL_MODULE_SOURCES platform/sdl/module/window_module.cpp)
set(ZR_SDL_WAYLAND_GUARD_SOURCES platform/sdl/module/xkb_guard.cpp platform/sdl/module/wayland_keyboard_guard.cpp)  # Linux
file(GLOB ZR_TERMINAL_SOURCES CONFIGURE_DEPENDS platform/terminal/*.cpp platform/terminal/private/*.cpp)
set(ZR_TERMINAL_MODULE_SOURCES platform/terminal/module/terminal_module.cpp)
set(ZR_WEB_KEY_SOURCES platform/web/private/key_mapping.cpp)
set(ZR_WEB_SOURCES platform/web/web_platform.cpp ${ZR_WEB_KEY_SOURCES})

# The program's entries and what they share: the one run path, options, the headless mode,
# recording files, the icon. The native program adds the window's and the terminal's loaders; the browser's page has
# an entry of its own on the run path, and the headless mode under node one setting more.
set(ZR_APP_SOURCES app/headless_run.cpp app/icon.cpp app/options.cpp app/recording_files.cpp app/run.cpp
    app/whole_file.cpp)
set(ZR_APP_WINDOW_SOURCES app/window_loader.cpp)
set(ZR_APP_TERMINAL_SOURCES app/terminal_loader.cpp)
set(ZR_MAIN_SOURCES app/main.cpp)
set(ZR_PAGE_SOURCES app/run.cpp app/web/page_main.cpp)
set(ZR_NODE_SOURCES app/main.cpp app/web/node_stdout_buffering.cpp)

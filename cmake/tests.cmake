# The tests (BUILD_TESTING): googletest executables, golden folders, whole-program scripts and the
# fuzz targets' replays. Included by CMakeLists.txt after the program's targets.
find_package(GTest REQUIRED)
enable_testing()
include(GoogleTest)

# Tests find the sources through ZR_SOURCE_ROOT and the program through ZR_BINARY.
# tests/support/ holds headers only.
add_library(test_support INTERFACE)
target_link_libraries(test_support INTERFACE app GTest::gtest PNG::PNG ZLIB::ZLIB)  # tests read PNG and gzip files
target_include_directories(test_support INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_definitions(test_support INTERFACE ZR_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")

# One executable per tests/*_test.cpp. Most run the game on the headless backend or a test
# platform; the window's own tests (tests/sdl_*_test.cpp) link the window backend, and the tables
# of the page's key mapping and of typed text link theirs.
file(GLOB ZR_TESTS CONFIGURE_DEPENDS tests/*_test.cpp)
foreach(test_source ${ZR_TESTS})
  get_filename_component(test_name ${test_source} NAME_WE)
  add_executable(${test_name} ${test_source})
  target_link_libraries(${test_name} PRIVATE test_support GTest::gtest_main)
  if(test_name MATCHES "^sdl_")
    target_link_libraries(${test_name} PRIVATE sdl_backend)
  endif()
  # The audio device's tests feed a real device thread in real time; beside the rest of the suite
  # on two cores the kernel keeps them from feeding it, and under Wine they cannot read for how
  # long (the kernel's count of it is what lets them tell that from a fault), so they run alone.
  set(serial OFF)
  if(test_name STREQUAL "sdl_audio_test")
    set(serial ON)
  endif()
  # Listed when ctest runs them: a cross build's tests run under an emulator (Wine), not at build time.
  gtest_discover_tests(${test_name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT_MODIFICATION "ZR_BINARY=set:$<TARGET_FILE:zelto-race>" RUN_SERIAL ${serial})
endforeach()
# The browser backend's key mapping is pure code, built natively too for its table tests.
add_library(web_keys STATIC ${ZR_WEB_KEY_SOURCES})
target_link_libraries(web_keys PUBLIC picture realtime_shared)
target_link_libraries(web_key_mapping_test PRIVATE web_keys)
target_link_libraries(sdl_web_key_tables_test PRIVATE web_keys)
target_link_libraries(text_keys_test PRIVATE realtime_shared)
target_link_libraries(refresh_pacer_test PRIVATE realtime_shared)
target_link_libraries(tone_stream_test PRIVATE realtime_shared)
# The Windows build's own tests (tests/windows/*_test.cpp): its ways of asking the program to end.
if(WIN32)
  add_executable(stop_requests_test tests/windows/stop_requests_test.cpp)
  target_link_libraries(stop_requests_test PRIVATE test_support GTest::gtest_main)
  gtest_discover_tests(stop_requests_test DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES RUN_SERIAL ON)
endif()
# The font converter's own test runs it where it was built; a cross build's runs on the build machine.
if(CMAKE_CROSSCOMPILING)
  target_compile_definitions(fonts_test PRIVATE ZR_FONTCONV="")
else()
  target_compile_definitions(fonts_test PRIVATE ZR_FONTCONV="$<TARGET_FILE:fontconv>")
endif()
# The terminal's own tests (tests/terminal/*_test.cpp) link its backend, and libvterm to read what
# it writes as a terminal would; tests/terminal/*.sh run the program in real terminals.
if(ZR_HAS_TERMINAL)
  pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
  file(GLOB ZR_TERMINAL_TESTS CONFIGURE_DEPENDS tests/terminal/*_test.cpp)
  foreach(test_source ${ZR_TERMINAL_TESTS})
    get_filename_component(test_name ${test_source} NAME_WE)
    add_executable(${test_name} ${test_source})
    target_link_libraries(${test_name} PRIVATE test_support terminal_backend PkgConfig::VTERM GTest::gtest_main)
    # The kitty test replays a race in real time and reads all it writes as it comes: held to the
    # wall clock, it is among the real-time tests, which the sanitizer build leaves out.
    set(clock_label "")
    if(test_name STREQUAL "terminal_kitty_test")
      set(clock_label realtime)
    endif()
    gtest_discover_tests(${test_name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT_MODIFICATION "ZR_BINARY=set:$<TARGET_FILE:zelto-race>" LABELS "${clock_label}")
  endforeach()
  file(GLOB ZR_TERMINAL_SCRIPTS CONFIGURE_DEPENDS tests/terminal/*.sh)
  foreach(script ${ZR_TERMINAL_SCRIPTS})
    get_filename_component(script_name ${script} NAME_WE)
    add_test(NAME terminal.${script_name} COMMAND bash ${script} $<TARGET_FILE:zelto-race> ${CMAKE_SOURCE_DIR})
    set_tests_properties(terminal.${script_name} PROPERTIES LABELS "terminal" TIMEOUT 600)
  endforeach()
endif()

# Golden folders: each example script's output (and each script's of tests/golden/) against the
# files stored in NAME.expected/ beside it; `golden_folders --rebaseline` rewrites them on purpose.
add_executable(golden_folders tests/golden/golden_folders.cpp)
target_link_libraries(golden_folders PRIVATE test_support)
file(GLOB ZR_GOLDEN_SCRIPTS CONFIGURE_DEPENDS examples/*.zr tests/golden/*.zr)
foreach(script ${ZR_GOLDEN_SCRIPTS})
  get_filename_component(script_name ${script} NAME_WE)
  add_test(NAME golden.${script_name} COMMAND golden_folders ${script})
  set_tests_properties(golden.${script_name} PROPERTIES LABELS "golden" TIMEOUT 300)
endforeach()

# Whole-program tests driven by shell scripts (tests/scripts/*.sh), given the binary and the sources.
# The Windows build's program is checked from its zip instead (tests/windows/).
set(ZR_SCRIPT_TESTS "")
if(NOT WIN32)
  file(GLOB ZR_SCRIPT_TESTS CONFIGURE_DEPENDS tests/scripts/*.sh)
endif()
foreach(script ${ZR_SCRIPT_TESTS})
  get_filename_component(script_name ${script} NAME_WE)
  add_test(NAME script.${script_name} COMMAND bash ${script} $<TARGET_FILE:zelto-race> ${CMAKE_SOURCE_DIR})
  if(script_name MATCHES "^window_")
    set_tests_properties(script.${script_name} PROPERTIES LABELS "window" TIMEOUT 600 RUN_SERIAL ON)
  else()
    set_tests_properties(script.${script_name} PROPERTIES LABELS "script" TIMEOUT 600)
  endif()
endforeach()

# The window in real time against the virtual timeline of the same keys (tests/realtime/): a
# whole game of about 100 s, every screen change within 150 ms of the headless run's.
if(NOT WIN32)
  add_test(NAME realtime.window COMMAND bash ${CMAKE_SOURCE_DIR}/tests/realtime/window_timeline.sh
           $<TARGET_FILE:zelto-race> ${CMAKE_SOURCE_DIR})
  set_tests_properties(realtime.window PROPERTIES LABELS "window;realtime" TIMEOUT 600 RUN_SERIAL ON)
endif()
# The terminal the same way, under tmux.
if(ZR_HAS_TERMINAL)
  add_test(NAME realtime.terminal COMMAND bash ${CMAKE_SOURCE_DIR}/tests/realtime/terminal_timeline.sh
           $<TARGET_FILE:zelto-race> ${CMAKE_SOURCE_DIR})
  set_tests_properties(realtime.terminal PROPERTIES LABELS "terminal;realtime" TIMEOUT 600 RUN_SERIAL ON)
endif()

# Under a Wayland compositor: the window part's guard around libxkbcommon, and the window under
# sway's headless backend at scale 2 (tests/window/sway_window.sh), typed into through one virtual
# keyboard of our own that lives through the whole test.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_executable(xkb_guard_test tests/window/xkb_guard_test.cpp)
  target_link_libraries(xkb_guard_test PRIVATE GTest::gtest_main PkgConfig::XKBCOMMON ${CMAKE_DL_LIBS})
  target_compile_definitions(xkb_guard_test PRIVATE ZR_WINDOW_PART="$<TARGET_FILE:zelto-race-window>")
  add_dependencies(xkb_guard_test zelto-race-window)
  gtest_discover_tests(xkb_guard_test DISCOVERY_TIMEOUT 60)
  add_executable(sway_keyboard tests/window/sway_keyboard.cpp)
  target_link_libraries(sway_keyboard PRIVATE PkgConfig::WAYLAND_CLIENT PkgConfig::XKBCOMMON)
  add_test(NAME script.window_sway COMMAND bash ${CMAKE_SOURCE_DIR}/tests/window/sway_window.sh
           $<TARGET_FILE:zelto-race> ${CMAKE_SOURCE_DIR} $<TARGET_FILE:sway_keyboard>)
  set_tests_properties(script.window_sway PROPERTIES LABELS "window" TIMEOUT 600 RUN_SERIAL ON)
endif()

# Without ZR_FUZZ each fuzz target is linked with a small replay main, and its corpus
# (fuzz/corpus/<target>/) and saved crashes (fuzz/crashes/<target>/) run as a plain test.
if(NOT ZR_FUZZ)
  file(GLOB ZR_FUZZERS CONFIGURE_DEPENDS fuzz/*_fuzz.cpp)
  foreach(fuzz_source ${ZR_FUZZERS})
    get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
    # The terminal's key decoder lives in its backend, which only POSIX builds have.
    if(fuzz_name MATCHES "^terminal_" AND NOT ZR_HAS_TERMINAL)
      continue()
    endif()
    add_executable(${fuzz_name}_replay ${fuzz_source} fuzz/replay/replay_main.cpp)
    target_link_libraries(${fuzz_name}_replay PRIVATE app)
    if(fuzz_name MATCHES "^terminal_")
      target_link_libraries(${fuzz_name}_replay PRIVATE terminal_backend)
    endif()
    add_test(NAME fuzz_replay.${fuzz_name}
      COMMAND ${fuzz_name}_replay ${CMAKE_SOURCE_DIR}/fuzz/corpus/${fuzz_name} ${CMAKE_SOURCE_DIR}/fuzz/crashes/${fuzz_name})
    set_tests_properties(fuzz_replay.${fuzz_name} PROPERTIES LABELS "fuzz" TIMEOUT 300)
  endforeach()
endif()

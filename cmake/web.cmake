# The WebAssembly build (emcmake, the `web` preset): the game, the console layer, the picture code
# and two programs: the headless mode for node (`zelto-race-node.js`, checked against the native
# program) and the browser page (platform/web/). Built with Debian's emscripten, without ports:
# no SDL and no libpng here, the backend talks to the browser itself.

# emcc's JavaScript passes need Debian's node modules (acorn) at link time, however the build is run.
set(ZR_NODE_PATH "/usr/share/nodejs" CACHE PATH "Where node finds the modules emcc needs")
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=${ZR_NODE_PATH}")

include(${CMAKE_SOURCE_DIR}/cmake/host_fontconv.cmake)
# The libraries are built twice, each set with its own flags:
# - `_node` for the headless mode under node, built for speed: -O3 and WebAssembly's own exception
#   handling (a throw costs nothing until it happens);
# - `_page` for the browser program, built for size: JavaScript-based exceptions, the kind that
#   works together with ASYNCIFY in this toolchain (with WebAssembly exceptions wasm-opt 108 fails
#   on ASYNCIFY), and -Oz but for the picture code and the backend, which compose and compare the
#   picture on every change and stay at -O3.
# Both are linked with link-time optimisation, which drops what the program never reaches.
set(ZR_NODE_FLAGS -O3 -flto -fwasm-exceptions)
set(ZR_PAGE_FLAGS -Oz -flto -fexceptions)
set(ZR_PAGE_FAST_FLAGS -O3 -flto -fexceptions)
function(zr_add_web_library name kind)
  add_library(${name}_${kind} STATIC ${ARGN})
  target_include_directories(${name}_${kind} PUBLIC ${CMAKE_SOURCE_DIR})
  string(TOUPPER ${kind} upper)
  target_compile_options(${name}_${kind} PRIVATE ${ZR_${upper}_FLAGS})
endfunction()
foreach(kind node page)
  zr_add_web_library(fonts ${kind} ${ZR_FONT_SOURCE})
  zr_add_web_library(console ${kind} ${ZR_CONSOLE_SOURCES})
  target_link_libraries(console_${kind} PUBLIC fonts_${kind})
  zr_add_web_library(game ${kind} ${ZR_GAME_SOURCES})
  target_link_libraries(game_${kind} PUBLIC console_${kind})
  zr_add_web_library(picture ${kind} ${ZR_PICTURE_SOURCES})
  target_link_libraries(picture_${kind} PUBLIC fonts_${kind})
  if(kind STREQUAL page)
    target_compile_options(picture_page PRIVATE ${ZR_PAGE_FAST_FLAGS})
  endif()
  zr_add_web_library(shared_files ${kind} ${ZR_FILE_SOURCES} ${ZR_SYSTEM_SOURCES})
  zr_add_web_library(recording ${kind} ${ZR_RECORD_SOURCES})
  target_link_libraries(recording_${kind} PUBLIC shared_files_${kind})
endforeach()

# Without libpng the `png` command writes its files with the stored encoder.
zr_add_web_library(png_writer node ${ZR_PNG_WRITER_SOURCES})
target_link_libraries(png_writer_node PUBLIC picture_node shared_files_node)

zr_add_web_library(headless node ${ZR_HEADLESS_SOURCES})
target_link_libraries(headless_node PUBLIC picture_node png_writer_node)

zr_add_web_library(app node ${ZR_APP_SOURCES})
target_link_libraries(app_node PUBLIC game_node headless_node recording_node)
target_compile_definitions(app_node PUBLIC ZR_VERSION="${PROJECT_VERSION}" ZR_HAS_WINDOW=0)

# The headless mode under node, on the real file system, as the native program runs it. It never
# sleeps for real, so it needs no ASYNCIFY.
add_executable(zelto-race-node ${ZR_NODE_SOURCES})
target_link_libraries(zelto-race-node PRIVATE app_node)
target_compile_options(zelto-race-node PRIVATE ${ZR_NODE_FLAGS})
set_target_properties(zelto-race-node PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
set(ZR_NODE_LINK_OPTIONS ${ZR_NODE_FLAGS} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0)
target_link_options(zelto-race-node PRIVATE ${ZR_NODE_LINK_OPTIONS})


# The web backend's objects, linked twice below.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_library(web_backend OBJECT ${ZR_WEB_SOURCES} ${ZR_REALTIME_SOURCES})
target_link_libraries(web_backend PUBLIC picture_page)
target_compile_options(web_backend PRIVATE ${ZR_PAGE_FLAGS})
set_source_files_properties(platform/web/web_platform.cpp PROPERTIES COMPILE_OPTIONS "${ZR_PAGE_FAST_FLAGS}")
# The page's entry (the functions the page calls) and the one run path, on the backend above.
add_library(page_app OBJECT ${ZR_PAGE_SOURCES})
target_link_libraries(page_app PUBLIC game_page picture_page recording_page)
target_compile_options(page_app PRIVATE ${ZR_PAGE_FLAGS})
target_compile_definitions(page_app PRIVATE ZR_VERSION="${PROJECT_VERSION}")
set(ZR_WEB_LIBRARY ${CMAKE_SOURCE_DIR}/platform/web/web_library.js)
set(ZR_PAGE_LINK_OPTIONS ${ZR_PAGE_FLAGS}
  -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=ZeltoRace -sINVOKE_RUN=0 -sFILESYSTEM=0
  -sDYNAMIC_EXECUTION=0 -sALLOW_MEMORY_GROWTH=1 -sMALLOC=emmalloc
  -sEXPORTED_RUNTIME_METHODS=[ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8,HEAPU8] -sEXPORTED_FUNCTIONS=[_zr_run,_zr_key_down,_zr_text,_zr_press,_zr_screen_text,_zr_recording_data,_zr_recording_size,_zr_replay,_zr_message,_zr_stop,_malloc,_free]
  --js-library ${ZR_WEB_LIBRARY})

# ASYNCIFY instruments only the functions that can be on the stack while the program waits
# (zr_js_wait); left to itself it would take every virtual call and every call that may throw for
# one that can wait. tools/asyncify_only.py finds them in the same program as the linker writes
# it (the same link without ASYNCIFY and without binaryen's optimisations, -O0, names kept).
add_executable(zelto-race-calls $<TARGET_OBJECTS:web_backend> $<TARGET_OBJECTS:page_app>)
target_link_libraries(zelto-race-calls PRIVATE game_page picture_page recording_page)
set_target_properties(zelto-race-calls PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/asyncify)
target_link_options(zelto-race-calls PRIVATE ${ZR_PAGE_LINK_OPTIONS}
  -O0 -sASSERTIONS=0 -sSTACK_OVERFLOW_CHECK=0 --profiling-funcs)
set_property(TARGET zelto-race-calls APPEND PROPERTY LINK_DEPENDS ${ZR_WEB_LIBRARY})
find_program(ZR_WASM_DIS wasm-dis REQUIRED)
set(ZR_ASYNCIFY_ONLY ${CMAKE_BINARY_DIR}/asyncify/only.txt)
add_custom_command(OUTPUT ${ZR_ASYNCIFY_ONLY}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/asyncify_only.py ${ZR_WASM_DIS}
          ${CMAKE_BINARY_DIR}/asyncify/zelto-race-calls.wasm ${ZR_ASYNCIFY_ONLY} zr_js_wait
          --expect zr_run --expect zr_replay
  DEPENDS zelto-race-calls tools/asyncify_only.py
  COMMENT "Finding the functions that can wait")
add_custom_target(asyncify_only DEPENDS ${ZR_ASYNCIFY_ONLY})

# The browser program: the game on the web backend, yielding to the browser in every wait
# (ASYNCIFY), with the page around it (platform/web/shell/). build_page.py writes the folder to
# publish, site/, and zelto-race.html, all of it in one file.
add_executable(zelto-race $<TARGET_OBJECTS:web_backend> $<TARGET_OBJECTS:page_app>)
target_link_libraries(zelto-race PRIVATE game_page picture_page recording_page)
set_target_properties(zelto-race PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# binaryen inlines a function with one caller into it whatever its size, by default: every screen
# of the game would go into the state machine's one step, a function of 33 KB that is on the stack
# of every wait, unwound and rewound at each, and that the browser, once it has run often enough,
# compiles again optimised in one go (100 ms of a core or more, in the first minute at a line
# input). Only small functions go into their one caller here; the program is smaller for it too.
target_link_options(zelto-race PRIVATE ${ZR_PAGE_LINK_OPTIONS}
  -sASYNCIFY=1 -sASYNCIFY_IMPORTS=[zr_js_wait] -sASYNCIFY_ONLY=@${ZR_ASYNCIFY_ONLY} -sASYNCIFY_STACK_SIZE=65536
  -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=200)
set_property(TARGET zelto-race APPEND PROPERTY LINK_DEPENDS ${ZR_WEB_LIBRARY} ${ZR_ASYNCIFY_ONLY})
set_property(TARGET zelto-race PROPERTY RULE_LAUNCH_LINK
  "${CMAKE_COMMAND} -E env NODE_PATH=${ZR_NODE_PATH} ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/asyncify_link.py")
add_dependencies(zelto-race asyncify_only)

# The page's icons, drawn by the program's own icon maker, run under node.
add_executable(make_icons_node tools/make_icons.cpp)
target_link_libraries(make_icons_node PRIVATE app_node)
target_compile_options(make_icons_node PRIVATE ${ZR_NODE_FLAGS})
set_target_properties(make_icons_node PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
target_link_options(make_icons_node PRIVATE ${ZR_NODE_LINK_OPTIONS})
set(ZR_WEB_ICONS ${CMAKE_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${ZR_WEB_ICONS}/hicolor/512x512/apps/zelto-race.png
  COMMAND make_icons_node ${ZR_WEB_ICONS} 32 192 512
  DEPENDS make_icons_node
  COMMENT "Drawing the page's icons")

find_program(ZR_BROTLI brotli REQUIRED)
file(GLOB ZR_WEB_SHELL CONFIGURE_DEPENDS platform/web/shell/*)
set(ZR_SITE_INDEX ${CMAKE_BINARY_DIR}/site/index.html)
add_custom_command(OUTPUT ${ZR_SITE_INDEX} ${CMAKE_BINARY_DIR}/zelto-race.html
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/platform/web/shell/build_page.py ${CMAKE_SOURCE_DIR}/platform/web/shell
          $<TARGET_FILE:zelto-race> ${CMAKE_BINARY_DIR}/zelto-race.wasm ${ZR_WEB_ICONS} ${ZR_BROTLI} ${CMAKE_BINARY_DIR}
  DEPENDS zelto-race ${ZR_WEB_SHELL} ${ZR_WEB_ICONS}/hicolor/512x512/apps/zelto-race.png
  COMMENT "Building the page")
add_custom_target(web_page ALL DEPENDS ${ZR_SITE_INDEX} ${CMAKE_BINARY_DIR}/zelto-race.html)
# The tests: the headless mode under node against the native program's output, and the page and
# the published site in real browsers.
if(BUILD_TESTING)
  enable_testing()
  set(ZR_NATIVE_BINARY "${CMAKE_SOURCE_DIR}/build/default/zelto-race" CACHE FILEPATH
      "The native program the WebAssembly build is checked against")
  add_test(NAME web.node_examples
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web/node_examples.sh ${ZR_NATIVE_BINARY}
            $<TARGET_FILE:zelto-race-node> ${CMAKE_SOURCE_DIR})
  add_test(NAME web.browser
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web/browser.sh browser_test.mjs ${CMAKE_BINARY_DIR} ${ZR_NATIVE_BINARY} ${CMAKE_SOURCE_DIR})
  add_test(NAME web.site COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web/browser.sh site_test.mjs ${CMAKE_BINARY_DIR})
  add_test(NAME web.phone
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web/browser.sh phone_test.mjs ${CMAKE_BINARY_DIR} ${ZR_NATIVE_BINARY})
  add_test(NAME web.firefox
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web/browser.sh firefox_test.mjs ${CMAKE_BINARY_DIR} ${ZR_NATIVE_BINARY})
  set_tests_properties(web.browser web.site web.phone web.firefox PROPERTIES TIMEOUT 600 RUN_SERIAL ON)
  # The page in real time against the native headless run of the same keys (tests/realtime/), in
  # each browser: a whole game of about 100 s.
  foreach(browser chromium firefox)
    add_test(NAME realtime.page_${browser}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/realtime/page_timeline.sh ${browser} ${CMAKE_BINARY_DIR} ${ZR_NATIVE_BINARY})
    set_tests_properties(realtime.page_${browser} PROPERTIES LABELS "realtime" TIMEOUT 600 RUN_SERIAL ON)
  endforeach()
endif()

# The glyph tables of a cross build (the browser's, Windows'): fontconv runs on the build machine,
# so it is compiled by the build machine's own compiler. Sets ZR_FONT_SOURCE.
find_program(ZR_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
find_program(ZR_PKG_CONFIG NAMES pkg-config REQUIRED)
execute_process(COMMAND ${ZR_PKG_CONFIG} --cflags --libs freetype2 zlib
  OUTPUT_VARIABLE ZR_HOST_FONT_FLAGS OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(ZR_HOST_FONT_FLAGS UNIX_COMMAND "${ZR_HOST_FONT_FLAGS}")
set(ZR_HOST_FONTCONV ${CMAKE_BINARY_DIR}/host/fontconv)
list(TRANSFORM ZR_FONTCONV_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE ZR_FONTCONV_PATHS)
add_custom_command(OUTPUT ${ZR_HOST_FONTCONV}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${ZR_HOST_CXX} -std=c++20 -O1 -I${CMAKE_SOURCE_DIR} ${ZR_FONTCONV_PATHS} ${ZR_HOST_FONT_FLAGS}
          -o ${ZR_HOST_FONTCONV}
  DEPENDS ${ZR_FONTCONV_SOURCES} platform/shared/text/cp437.h
  COMMENT "Building fontconv for the build machine")
set(ZR_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/cp437_fonts.cpp)
add_custom_command(OUTPUT ${ZR_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${ZR_HOST_FONTCONV} ${ZR_FONT_SOURCE} ${ZR_FONT_8X16} ${ZR_FONT_8X8}
  DEPENDS ${ZR_HOST_FONTCONV} ${ZR_FONT_8X16} ${ZR_FONT_8X8}
  COMMENT "Converting the code-page-437 fonts")

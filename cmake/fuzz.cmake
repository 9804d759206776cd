# The libFuzzer targets (ZR_FUZZ, the `fuzz` preset, clang): one executable per fuzz/*_fuzz.cpp.
file(GLOB ZR_FUZZERS CONFIGURE_DEPENDS fuzz/*_fuzz.cpp)
foreach(fuzz_source ${ZR_FUZZERS})
  get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
  add_executable(${fuzz_name} ${fuzz_source})
  target_compile_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${fuzz_name} PRIVATE app -fsanitize=fuzzer)
  if(fuzz_name MATCHES "^terminal_")  # the terminal's key decoder lives in its backend
    target_link_libraries(${fuzz_name} PRIVATE terminal_backend)
  endif()
endforeach()

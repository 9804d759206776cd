# The benchmarks (ZR_BENCH, the `bench` preset): one executable per bench/*_bench.cpp.
find_package(benchmark REQUIRED)
file(GLOB ZR_BENCHES CONFIGURE_DEPENDS bench/*_bench.cpp)
foreach(bench_source ${ZR_BENCHES})
  get_filename_component(bench_name ${bench_source} NAME_WE)
  add_executable(${bench_name} ${bench_source})
  target_link_libraries(${bench_name} PRIVATE app benchmark::benchmark_main)
  target_compile_definitions(${bench_name} PRIVATE ZR_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")
endforeach()

# Benchmarks: their own targets, printing times real time; they never assert times.
option(TIDEWELL_BUILD_BENCHMARKS "Build the benchmarks (needs Google Benchmark)" ON)
if(NOT TIDEWELL_BUILD_BENCHMARKS)
    return()
endif()

find_package(benchmark REQUIRED)

# The main every benchmark program shares, compiled once.
add_library(tidewell_benchmark_main STATIC)
tidewell_add_sources(tidewell_benchmark_main bench/BenchmarkMain.cpp)
target_link_libraries(tidewell_benchmark_main PUBLIC Tidewell benchmark::benchmark)

# tidewell_add_benchmark(<name> <source>): a benchmark program over the shared code.
function(tidewell_add_benchmark name source)
    add_executable(${name})
    tidewell_add_sources(${name} ${source})
    target_link_libraries(${name} PRIVATE tidewell_benchmark_main)
endfunction()

# processBlock at the default and the costliest settings.
tidewell_add_benchmark(tidewell_bench bench/ProcessBlockBench.cpp)

# The editor's drawing: a timer tick with its trace repaint, a full repaint, a 60 Hz display.
tidewell_add_benchmark(tidewell_editor_bench bench/EditorPaintBench.cpp)

# The finishing stages alone (finishing/: true-peak limiter, second pass); they need no framework.
add_executable(tidewell_render_finishing_bench)
tidewell_add_sources(tidewell_render_finishing_bench bench/FinishingBench.cpp)
target_link_libraries(tidewell_render_finishing_bench PRIVATE tidewell_finishing benchmark::benchmark_main)

# LV2 plug-ins side by side in one small lilv host (bench/lv2-side-by-side.sh). It links lilv
# alone, so that it runs as well in the chroot where the script runs it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TIDEWELL_BENCH_LILV REQUIRED IMPORTED_TARGET lilv-0)
add_executable(tidewell_lv2_side_by_side)
tidewell_add_sources(tidewell_lv2_side_by_side bench/Lv2SideBySide.cpp)
target_link_libraries(tidewell_lv2_side_by_side PRIVATE PkgConfig::TIDEWELL_BENCH_LILV)

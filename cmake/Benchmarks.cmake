# Benchmarks: their own targets, printing times real time; they never assert times.
option(TIDEWELL_BUILD_BENCHMARKS "Build the benchmarks (needs Google Benchmark)" ON)
if(NOT TIDEWELL_BUILD_BENCHMARKS)
    return()
endif()

find_package(benchmark REQUIRED)

# tidewell_add_benchmark(<name> <source>): a benchmark program over the shared code, with the
# common main.
function(tidewell_add_benchmark name source)
    add_executable(${name} ${source} bench/BenchmarkMain.cpp)
    set_property(SOURCE ${source} bench/BenchmarkMain.cpp APPEND PROPERTY COMPILE_OPTIONS ${TIDEWELL_STRICT_WARNINGS})
    target_link_libraries(${name} PRIVATE Tidewell benchmark::benchmark)
endfunction()

# processBlock at the default and the costliest settings.
tidewell_add_benchmark(tidewell_bench bench/ProcessBlockBench.cpp)

# The editor's drawing: a timer tick with its trace repaint, a full repaint, a 60 Hz display.
tidewell_add_benchmark(tidewell_editor_bench bench/EditorPaintBench.cpp)

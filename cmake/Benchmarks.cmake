# Benchmarks: their own target, printing times-real-time; they never assert times.
option(TIDEWELL_BUILD_BENCHMARKS "Build the processing benchmark (needs Google Benchmark)" ON)

if(TIDEWELL_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)

    add_executable(tidewell_bench bench/ProcessBlockBench.cpp)
    set_property(SOURCE bench/ProcessBlockBench.cpp APPEND PROPERTY COMPILE_OPTIONS ${TIDEWELL_STRICT_WARNINGS})
    target_link_libraries(tidewell_bench PRIVATE Tidewell benchmark::benchmark)
endif()

if(TIDEWELL_BUILD_BENCHMARKS)
    # The editor's drawing: a timer tick with its trace repaint, a full repaint, a 60 Hz display.
    add_executable(tidewell_editor_bench bench/EditorPaintBench.cpp)
    set_property(SOURCE bench/EditorPaintBench.cpp APPEND PROPERTY COMPILE_OPTIONS ${TIDEWELL_STRICT_WARNINGS})
    target_link_libraries(tidewell_editor_bench PRIVATE Tidewell benchmark::benchmark)
endif()

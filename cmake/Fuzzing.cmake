# Builds only in the presets that ask for them ("fuzz", "rtsan"), which need clang.
option(TIDEWELL_BUILD_FUZZERS "Build the libFuzzer harnesses (clang, -fsanitize=fuzzer)" OFF)
option(TIDEWELL_BUILD_RTSAN_TEST "Build the RealtimeSanitizer test (clang, -fsanitize=realtime)" OFF)

if(TIDEWELL_BUILD_FUZZERS)
    add_subdirectory(tests/fuzz)

    # No harness reaches the framework's GUI modules (the processor is built without its
    # editor), yet instrumented and optimised they were half of this build. Compiled plain and
    # unoptimised they still link; everything the harnesses run stays instrumented.
    set(_tidewell_gui_module_sources "")
    foreach(module juce_graphics juce_gui_basics juce_gui_extra)
        file(GLOB _sources "${TIDEWELL_JUCE_DIR}/modules/${module}/${module}*.cpp"
                           "${TIDEWELL_JUCE_DIR}/modules/${module}/${module}*.c")
        list(APPEND _tidewell_gui_module_sources ${_sources})
    endforeach()
    set_property(SOURCE ${_tidewell_gui_module_sources} DIRECTORY "${CMAKE_SOURCE_DIR}"
                 APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=all -O0 -g0)
endif()

if(TIDEWELL_BUILD_RTSAN_TEST)
    add_subdirectory(tests/rtsan)
endif()

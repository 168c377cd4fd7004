# Builds only in the presets that ask for them ("fuzz", "rtsan"), which need clang.
option(TIDEWELL_BUILD_FUZZERS "Build the libFuzzer harnesses (clang, -fsanitize=fuzzer)" OFF)
option(TIDEWELL_BUILD_RTSAN_TEST "Build the RealtimeSanitizer test (clang, -fsanitize=realtime)" OFF)

if(TIDEWELL_BUILD_FUZZERS)
    add_subdirectory(tests/fuzz)
endif()

if(TIDEWELL_BUILD_RTSAN_TEST)
    add_subdirectory(tests/rtsan)
endif()

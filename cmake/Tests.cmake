# Unit tests link the plug-in's shared code; the host test loads the built VST3 bundle.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(tidewell_test_support STATIC)
tidewell_add_sources(tidewell_test_support tests/support/TestMain.cpp)
target_link_libraries(tidewell_test_support PUBLIC Tidewell GTest::gtest GTest::gmock)

# tidewell_add_test(<name> <sources...>): a GoogleTest executable registered with CTest.
function(tidewell_add_test name)
    add_executable(${name})
    tidewell_add_sources(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE tidewell_test_support)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# Without the editor only the sanitizer harnesses are built (cmake/Fuzzing.cmake).
if(NOT TIDEWELL_WITH_EDITOR)
    return()
endif()

add_subdirectory(tests/plugin)
add_subdirectory(tests/host)
foreach(area resources engine preferences editor finishing foundation render render_program threads lv2)
    if(EXISTS "${CMAKE_SOURCE_DIR}/tests/${area}/CMakeLists.txt")
        add_subdirectory(tests/${area})
    endif()
endforeach()

# Every include points where its folder may include from (the table is in the README's
# "Repository layout" and in the script).
add_test(NAME tidewell_folders_stack_one_way COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/tools/check_layers.py")
# The check's rules themselves, on a table of includes each folder may and may not make.
add_test(NAME tidewell_folder_check_rules COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/tools/check_layers_test.py")

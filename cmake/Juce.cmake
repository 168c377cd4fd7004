# JUCE comes from the bootstrap script's cache folder (Debian's juce source package with
# Debian's patches, which link the system zlib, libpng and libjpeg).
set(TIDEWELL_JUCE_DIR "$ENV{HOME}/.cache/tidewell-deps/juce-8.0.6" CACHE PATH "JUCE 8.0.6 source tree")
if(DEFINED ENV{TIDEWELL_DEPS_DIR})
    set(TIDEWELL_JUCE_DIR "$ENV{TIDEWELL_DEPS_DIR}/juce-8.0.6" CACHE PATH "JUCE 8.0.6 source tree" FORCE)
endif()

if(NOT EXISTS "${TIDEWELL_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "JUCE not found at ${TIDEWELL_JUCE_DIR}: run scripts/bootstrap.sh first")
endif()

# JUCE 8.0.6 declares a constructor template (AudioPluginInstance) that clang 19 and later
# reject as soon as they read it. Nothing instantiates it, so clang builds (fuzzing, the
# real-time sanitizer) parse template bodies only where they are used.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fdelayed-template-parsing> $<$<COMPILE_LANGUAGE:CXX>:-Wno-delayed-template-parsing-in-cxx20>)
endif()

add_subdirectory("${TIDEWELL_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

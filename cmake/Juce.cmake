# JUCE comes from the bootstrap script's cache folder (Debian's juce source package with
# Debian's patches, which link the system zlib, libpng and libjpeg).
set(TIDEWELL_JUCE_DIR "$ENV{HOME}/.cache/tidewell-deps/juce-8.0.6" CACHE PATH "JUCE 8.0.6 source tree")
if(DEFINED ENV{TIDEWELL_DEPS_DIR})
    set(TIDEWELL_JUCE_DIR "$ENV{TIDEWELL_DEPS_DIR}/juce-8.0.6" CACHE PATH "JUCE 8.0.6 source tree" FORCE)
endif()

if(NOT EXISTS "${TIDEWELL_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "JUCE not found at ${TIDEWELL_JUCE_DIR}: run scripts/bootstrap.sh first")
endif()

add_subdirectory("${TIDEWELL_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

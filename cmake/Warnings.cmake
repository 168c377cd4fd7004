# Strict warnings, as errors, for our own sources only: JUCE's module sources compile
# into the same targets with the framework's own flags.
set(TIDEWELL_STRICT_WARNINGS
    -Wall -Wextra -Wpedantic -Werror
    -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wunused -Wdouble-promotion -Wimplicit-fallthrough
    # JUCE's headers are the framework's, not ours: seen as system headers, their warnings stay quiet.
    "-isystem${TIDEWELL_JUCE_DIR}/modules")

# Adds sources of ours to a target (possibly one defined in another directory), with
# strict warnings.
function(tidewell_add_sources target)
    set(absolute_sources "")
    foreach(source IN LISTS ARGN)
        get_filename_component(absolute "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND absolute_sources "${absolute}")
    endforeach()
    target_sources(${target} PRIVATE ${absolute_sources})
    get_target_property(target_dir ${target} SOURCE_DIR)
    set_property(SOURCE ${absolute_sources} DIRECTORY "${target_dir}"
                 APPEND PROPERTY COMPILE_OPTIONS ${TIDEWELL_STRICT_WARNINGS})
endfunction()

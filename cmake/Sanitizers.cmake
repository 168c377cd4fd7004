# TIDEWELL_SANITIZE holds a list of sanitizers ("address;undefined", "thread") applied to
# everything, JUCE included, so that instrumented and plain code never mix.
set(TIDEWELL_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address;undefined")
if(TIDEWELL_SANITIZE)
    list(JOIN TIDEWELL_SANITIZE "," _tidewell_sanitizers)
    add_compile_options(-fsanitize=${_tidewell_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_tidewell_sanitizers})
endif()

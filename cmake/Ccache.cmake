# Use ccache when the machine has it: a warm cache turns a cold CI build into minutes.
find_program(TIDEWELL_CCACHE ccache)
if(TIDEWELL_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${TIDEWELL_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${TIDEWELL_CCACHE}")
endif()

# Use ccache when the machine has it: a warm cache turns a cold CI build into minutes.
# Paths inside the source tree are hashed relative to it, so a fresh clone in another
# folder (as CI makes) shares the cache with earlier builds.
find_program(TIDEWELL_CCACHE ccache)
if(TIDEWELL_CCACHE)
    set(_tidewell_launcher env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1 "${TIDEWELL_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${_tidewell_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_tidewell_launcher})
endif()

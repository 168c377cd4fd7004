# Sourced by the scripts in this folder: runs them from the repository's root and gives them
# the two steps they share.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# setup [clang]: the Debian packages and JUCE the build needs (scripts/bootstrap.sh); "clang"
# adds clang 22 for the fuzzing and sanitizer builds.
setup() {
  bash scripts/bootstrap.sh "$@"
}

# build CONFIGURE_PRESET [BUILD_PRESET [cmake --build arguments...]]: configures the preset
# and builds it (by default the build preset of the same name), saying how long it took.
build() {
  local configure="$1" build_preset="${2:-$1}" start=$SECONDS
  shift $(($# < 2 ? $# : 2))
  cmake --preset "$configure" >/dev/null
  cmake --build --preset "$build_preset" "$@"
  echo "$(basename "$0"): $build_preset configured and built in $((SECONDS - start)) s"
}

# own_cpp_files: the repository's own C++ files (tracked or new, never build/), NUL-separated.
own_cpp_files() {
  git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'
}

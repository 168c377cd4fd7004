#!/usr/bin/env bash
# The audio path under RealtimeSanitizer (the "rtsan" preset, clang) and the four-thread
# scenario under ThreadSanitizer (the "tsan" preset). Each build preset builds only its own
# test, and the test presets of the same names run it with its sanitizer's options.
source "$(dirname "$0")/common.sh"

setup clang

build rtsan
ctest --preset rtsan

build tsan tsan-threads
ctest --preset tsan-threads

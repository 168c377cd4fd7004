#!/usr/bin/env bash
# Sets everything up, checks the layout of the C++ (scripts/check-format.sh), builds and runs
# every test. Arguments name the CMake presets to test with (default: release); CI also runs
# "asan" (AddressSanitizer + UBSan).
source "$(dirname "$0")/common.sh"

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(release)

setup
bash scripts/check-format.sh

for preset in "${presets[@]}"; do
  build "$preset"
  ctest --preset "$preset" --parallel 2 --timeout 900
done

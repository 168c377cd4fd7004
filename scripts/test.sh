#!/usr/bin/env bash
# Sets everything up, builds and runs every test. Arguments name the CMake presets to
# test with (default: release); CI also runs "asan" (AddressSanitizer + UBSan).
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(release)

bash scripts/bootstrap.sh

for preset in "${presets[@]}"; do
  start=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "test.sh: $preset configured and built in $((SECONDS - start)) s"
  ctest --preset "$preset" --parallel 2 --timeout 900
done

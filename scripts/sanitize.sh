#!/usr/bin/env bash
# The audio path under RealtimeSanitizer (the "rtsan" preset, clang) and the four-thread
# scenario under ThreadSanitizer (the "tsan" preset). Each preset builds only its own test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/bootstrap.sh clang

start=$SECONDS
cmake --preset rtsan >/dev/null
cmake --build --preset rtsan
echo "sanitize.sh: rtsan configured and built in $((SECONDS - start)) s"
RTSAN_OPTIONS="halt_on_error=1" build/rtsan/tests/rtsan/tidewell_rtsan_tests

start=$SECONDS
cmake --preset tsan >/dev/null
cmake --build --preset tsan-threads
echo "sanitize.sh: tsan (thread scenario) configured and built in $((SECONDS - start)) s"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" build/tsan/tests/threads/tidewell_thread_scenario_tests

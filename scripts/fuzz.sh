#!/usr/bin/env bash
# Builds the libFuzzer harnesses (the "fuzz" preset, clang) and runs each one for the given
# number of seconds (default 60) on a working copy of its seed corpus in tests/fuzz/corpus.
# A crash, a failed check or an input that takes over a second stops the run; the input is
# kept in build/fuzz/findings.
source "$(dirname "$0")/common.sh"

seconds="${1:-60}"
harnesses=(state audio version_file settings_file media_file)

setup clang
build fuzz

# Readable stack traces in a report, where a symbolizer is installed.
if command -v llvm-symbolizer >/dev/null; then
  export ASAN_SYMBOLIZER_PATH="$(readlink -f "$(command -v llvm-symbolizer)")"
fi

# One harness per core at a time: each runs single-threaded, so this keeps every harness at
# full speed for its whole time. Each writes to its own log, printed when all are done.
mkdir -p build/fuzz/findings build/fuzz/logs
run_harness() {
  local harness="$1" corpus="build/fuzz/corpus/$1"
  mkdir -p "$corpus"
  "build/fuzz/tests/fuzz/tidewell_fuzz_$harness" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$harness-" "$corpus" "tests/fuzz/corpus/$harness" \
    >"build/fuzz/logs/$harness.log" 2>&1
}

cores=$(nproc)
running=0
failed=0
wait_for_one() {
  wait -n || failed=1
  running=$((running - 1))
}
for harness in "${harnesses[@]}"; do
  [ "$running" -lt "$cores" ] || wait_for_one
  echo "fuzz.sh: $harness for $seconds s"
  run_harness "$harness" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do wait_for_one; done

for harness in "${harnesses[@]}"; do
  echo "fuzz.sh: ---- $harness ----"
  cat "build/fuzz/logs/$harness.log"
done
[ "$failed" -eq 0 ] || { echo "fuzz.sh: a harness failed; its input is in build/fuzz/findings" >&2; exit 1; }

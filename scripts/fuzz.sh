#!/usr/bin/env bash
# Builds the libFuzzer harnesses (the "fuzz" preset, clang) and runs each one for the given
# number of seconds (default 60) on a working copy of its seed corpus in tests/fuzz/corpus.
# A crash, a failed check or an input that takes over a second stops the run; the input is
# kept in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
harnesses=(state audio version_file settings_file)

bash scripts/bootstrap.sh clang
start=$SECONDS
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
echo "fuzz.sh: fuzz configured and built in $((SECONDS - start)) s"

# Readable stack traces in a report, where a symbolizer is installed.
if command -v llvm-symbolizer >/dev/null; then
  export ASAN_SYMBOLIZER_PATH="$(readlink -f "$(command -v llvm-symbolizer)")"
fi

mkdir -p build/fuzz/findings
for harness in "${harnesses[@]}"; do
  corpus="build/fuzz/corpus/$harness"
  mkdir -p "$corpus"
  echo "fuzz.sh: $harness for $seconds s"
  "build/fuzz/tests/fuzz/tidewell_fuzz_$harness" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$harness-" "$corpus" "tests/fuzz/corpus/$harness"
done

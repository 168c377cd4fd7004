#!/usr/bin/env bash
# Where the audio path's time goes: perf samples tidewell_bench (with DWARF call stacks, as
# the release build keeps no frame pointers) and charges each sample to the first engine
# stage on its stack, so an FFT counts for the stage that asked for it. Prints each stage's
# share of the samples taken inside processBlock and the microseconds it takes per engine
# block (10.7 ms of audio at every rate), from the benchmark's own speed.
# Needs a release build of tidewell_bench and perf (apt-get install linux-perf).
# Usage: [CORE=n] [TIDEWELL_BENCH=program] bench/stage-profile.sh [benchmark filter, default processBlock/defaults/512$]
#   CORE: the core it runs on, default 13; TIDEWELL_BENCH: another build's tidewell_bench
set -euo pipefail
cd "$(dirname "$0")/.."

bench="${TIDEWELL_BENCH:-build/release/tidewell_bench}"
filter="${1:-processBlock/defaults/512\$}"
[ -x "$bench" ] || { echo "stage-profile: build tidewell_bench in release first" >&2; exit 2; }
command -v perf > /dev/null || { echo "stage-profile: needs perf (apt-get install linux-perf)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
taskset -c "${CORE:-13}" perf record -q --call-graph dwarf,16384 -F 2000 -o "$work/perf.data" \
  "$bench" --benchmark_filter="$filter" --benchmark_min_time=2 --benchmark_format=csv > "$work/bench.csv" 2> /dev/null
perf script -i "$work/perf.data" 2> /dev/null > "$work/stacks.txt"

python3 - "$work/stacks.txt" "$work/bench.csv" "$filter" << 'PY'
import collections, csv, re, sys

# Each stage by the classes it is made of, in the order the block runs them.
stages = [
    ("routing, delays, bypass fade", r"SignalRouting::|SampleDelay::|BypassFade::"),
    ("detector and reference filters", r"BandLimitFilters::"),
    ("carrier convolution (with its FFTs)", r"CarrierConvolution::"),
    ("detector chain (trim, checks)", r"DetectorChain::"),
    ("detection windows", r"DetectionWindows::"),
    ("transient detector (feed, FFT, flux)", r"TransientFeed::|TransientDetector::"),
    ("gain computer", r"GainComputer::"),
    ("gain application (lag, swell, DePump)", r"GainApplication::|EnvelopeLag::"),
    ("output stage, meters, silence gate", r"OutputStage::|SilenceGate::"),
    ("engine block (input gain, copies)", r"LevelingEngine::processBlock"),
    ("engine-block queue, host positions", r"LevelingEngine::process\b|EngineBlockQueue::|HostPositionCarrier|BlockBeatClock"),
    ("processor shell, parameter reads", r"TidewellAudioProcessor::"),
]
counts, total = collections.Counter(), 0

for sample in open(sys.argv[1]).read().split("\n\n"):
    frames = [line.strip() for line in sample.strip().splitlines()[1:] if line.strip()]

    if not any("TidewellAudioProcessor::processBlock" in f for f in frames):
        continue

    total += 1
    counts[next((name for f in frames for name, pattern in stages if re.search(pattern, f)), "other")] += 1

rows = [r for r in csv.reader(l for l in open(sys.argv[2]) if l.startswith('"'))]
speed = next((float(r[-1]) for r in rows if r and r[0] != "name" and r[-1]), 0.0)  # the first case run
block_us = 1.0e6 * 0.010666667 / speed if speed > 0 else 0.0  # an engine block lasts 512 samples at 48 kHz
print(f"{sys.argv[3]}: {speed:.0f} x real time under perf, {total} samples inside processBlock")
print("| stage | share | us per engine block |")
print("|---|---|---|")
for name, n in counts.most_common():
    print(f"| {name} | {100.0 * n / total:.1f} % | {block_us * n / total:.2f} |")
PY

#!/usr/bin/env bash
# Does Tidewell level the same material alike at every sample rate? Makes speech with
# sentence level jumps, a talk between a close and a distant voice, plucked music with drums
# at 120 BPM and an ensemble of plucked and bowed voices; resamples each (sox's high-quality
# rate) from 48 kHz to the other rates; renders every rate through tidewell-render with the
# presets speech, music and gentle; and prints, for each rate against 48 kHz, the median,
# 95th percentile and maximum difference of the applied gain (output RMS over input RMS in
# 50 ms windows by time, input above -60 dBFS) as Markdown tables.
#
#     bash tools/rate_comparison/compare_rates.sh [--tool PATH] [--bundle PATH] [--rates "44100 96000"]
#                                                 [--presets "speech"] [--materials "talk beat"] [--keep DIR]
#
# --materials picks among speech, talk, beat and ensemble (all four by default).
#
# Needs a release build (tidewell-render and the VST3 bundle), espeak-ng, sox and
# python3-numpy. The beat material is rendered twice, with --bpm 120 and without.
set -euo pipefail
cd "$(dirname "$0")/../.."
here=tools/rate_comparison

tool="build/release/tidewell-render/tidewell_render_artefacts/Release/tidewell-render"
bundle="build/release/Tidewell_artefacts/Release/VST3/Tidewell.vst3"
rates="22050 32000 44100 88200 96000 192000"
presets="speech music gentle"
materials="speech talk beat ensemble"
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --tool) tool="$2"; shift 2 ;;
    --bundle) bundle="$2"; shift 2 ;;
    --rates) rates="$2"; shift 2 ;;
    --presets) presets="$2"; shift 2 ;;
    --materials) materials="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    *) echo "compare_rates: unknown option '$1'" >&2; exit 2 ;;
  esac
done
[ -x "$tool" ] || { echo "compare_rates: no tidewell-render at $tool (build the release preset)" >&2; exit 1; }

# The material and the renders stay in DIR with --keep.
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  work=$(cd "$keep" && pwd)
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

# Speech whose sentences jump between loud and quiet, with short pauses.
speech() {
  local sentences=(
    "Welcome back to the show. Today we talk about levels, loudness and why they matter."
    "This sentence was recorded far from the microphone, so it arrives much quieter."
    "And now the guest leans in and speaks up, clearly and close to the microphone."
    "A quiet aside follows, almost a whisper, that listeners strain to hear."
    "Back at a normal level, the host sums up what we have heard so far."
    "The caller on the telephone line is faint and thin, but still worth hearing."
  )
  local gains=(0 -17 -2 -19 -5 -15) parts=()
  for i in "${!sentences[@]}"; do
    espeak-ng -v en-us -s 165 -w "$work/s$i.wav" "${sentences[$i]}"
    sox "$work/s$i.wav" -r 48000 -c 2 "$work/sp$i.wav" gain -n -3 gain "${gains[$i]}" pad 0 0.5
    parts+=("$work/sp$i.wav")
  done
  sox "${parts[@]}" -b 24 "$1"
}

# Two voices taking turns: one close to the microphone, one across the room (quieter,
# duller, with the room's reverberation), overlapping now and then.
talk() {
  local close=(
    "So tell me, how did the project start, and who was there at the beginning?"
    "That sounds like a lot of work. What was the hardest part of the first year?"
    "And the listeners want to know: would you do it all again?"
  )
  local far=(
    "Well, it started in a small room with three of us and one old computer."
    "Honestly, the hardest part was waiting. Nothing happened for months, and then everything at once."
    "Yes, without a doubt. But I would start with a better computer."
  )
  local parts=()
  for i in "${!close[@]}"; do
    espeak-ng -v en-us+m3 -s 170 -w "$work/c$i.wav" "${close[$i]}"
    espeak-ng -v en-us+f2 -s 155 -w "$work/f$i.wav" "${far[$i]}"
    sox "$work/c$i.wav" -r 48000 -c 2 "$work/cp$i.wav" gain -n -2 pad 0 0.3
    sox "$work/f$i.wav" -r 48000 -c 2 "$work/fp$i.wav" gain -n -16 lowpass 3500 reverb 40 50 80 pad 0 0.3
    parts+=("$work/cp$i.wav" "$work/fp$i.wav")
  done
  sox "${parts[@]}" -b 24 "$1"
}

wanted() { [[ " $materials " == *" $1 "* ]]; }
for material in $materials; do
  wanted_material=false
  for known in speech talk beat ensemble; do [ "$material" = "$known" ] && wanted_material=true; done
  $wanted_material || { echo "compare_rates: unknown material '$material' (speech, talk, beat, ensemble)" >&2; exit 2; }
done

wanted speech && speech "$work/speech.wav"
wanted talk && talk "$work/talk.wav"
wanted beat && /usr/bin/python3 "$here/make_instruments.py" beat "$work/beat.wav"
wanted ensemble && /usr/bin/python3 "$here/make_instruments.py" ensemble "$work/ensemble.wav"

# material name, file, extra render options
cases=(
  "speech with level jumps|speech|"
  "two voices, close and distant|talk|"
  "plucked chords and drums at 120 BPM, --bpm 120|beat|--bpm 120"
  "plucked chords and drums at 120 BPM, no tempo|beat|"
  "plucked and bowed ensemble|ensemble|"
)

for material in $materials; do
  cp "$work/$material.wav" "$work/$material-48000.wav"
  for rate in $rates; do
    sox "$work/$material.wav" -b 24 "$work/$material-$rate.wav" rate -h "$rate"
  done
done

# Every render, four at a time.
jobs=()
for entry in "${cases[@]}"; do
  IFS='|' read -r _ material options <<<"$entry"
  wanted "$material" || continue
  tag="$material$(echo "$options" | tr -dc '0-9')"
  for preset in $presets; do
    for rate in 48000 $rates; do
      jobs+=("--preset $preset --depth float $options $work/$material-$rate.wav $work/out-$tag-$preset-$rate.wav")
    done
  done
done
printf '%s\n' "${jobs[@]}" | xargs -P 4 -L 1 "$tool" --bundle "$bundle" >/dev/null

for preset in $presets; do
  echo
  echo "Preset \`$preset\`: applied-gain difference to 48 kHz in dB, median / 95th percentile / max"
  echo
  header="| material |"
  rule="|---|"
  for rate in $rates; do header+=" $(awk -v r="$rate" 'BEGIN { printf "%g kHz", r / 1000 }') |"; rule+="---|"; done
  echo "$header"
  echo "$rule"
  for entry in "${cases[@]}"; do
    IFS='|' read -r name material options <<<"$entry"
    wanted "$material" || continue
    tag="$material$(echo "$options" | tr -dc '0-9')"
    row="| $name |"
    for rate in $rates; do
      read -r median p95 max _ < <(/usr/bin/python3 "$here/applied_gain.py" \
        "$work/$material-48000.wav" "$work/out-$tag-$preset-48000.wav" \
        "$work/$material-$rate.wav" "$work/out-$tag-$preset-$rate.wav")
      row+=" $median / $p95 / $max |"
    done
    echo "$row"
  done
done

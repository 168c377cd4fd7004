#!/usr/bin/env bash
# tidewell-render's whole chain (leveling through the plug-in, measuring, limiting, writing)
# beside a two-pass ffmpeg loudnorm run on the leveled file, which is what finishing took
# before: the loudness and true peak each reaches (measured by tidewell-render --measure,
# that is libebur128, on the files as written) and the time each takes on one core. A second
# table delivers MP3 and M4A: tidewell-render's whole chain to the encoded file beside leveling,
# the two-pass loudnorm and then encoding with ffmpeg, each delivered file measured as it
# decodes by tidewell-render and, independently, by ffmpeg's ebur128=peak=true.
# Needs a release build, espeak-ng, sox, python3-numpy and ffmpeg (for the comparison only).
# Usage: [CORE=n] bench/finishing-vs-loudnorm.sh [minutes of audio per file, default 3]
# (CORE: the core every timed run is pinned to, default 0; choose an idle one)
set -euo pipefail
cd "$(dirname "$0")/.."

minutes="${1:-3}"
tool="build/release/tidewell-render/tidewell_render_artefacts/Release/tidewell-render"
bundle="build/release/Tidewell_artefacts/Release/VST3/Tidewell.vst3"
[ -x "$tool" ] && [ -d "$bundle" ] || { echo "finishing-vs-loudnorm: build tidewell_render and Tidewell_VST3 in release first" >&2; exit 2; }
command -v ffmpeg > /dev/null || echo "finishing-vs-loudnorm: ffmpeg is not installed; only tidewell-render's figures follow" >&2

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
core="${CORE:-0}" # every timed run on the same single core

# Material: the demo (music, 120 BPM) and speech whose sentences jump by up to 19 dB, each
# repeated to the length asked for.
/usr/bin/python3 tidewell-render/demo/make_demo.py "$work/demo-once.wav"
sentences=("Welcome back to the show. Today we talk about levels and loudness."
           "This sentence was recorded far from the microphone, so it arrives much quieter."
           "And now the guest leans in and speaks up, clearly and close to the microphone."
           "A quiet aside follows, almost a whisper, that listeners strain to hear.")
gains=(0 -17 -2 -19)
parts=()
for i in "${!sentences[@]}"; do
  espeak-ng -v en-us -s 165 -w "$work/raw$i.wav" "${sentences[$i]}"
  sox "$work/raw$i.wav" -r 48000 -c 2 "$work/part$i.wav" gain -n -3 gain "${gains[$i]}" pad 0 0.5
  parts+=("$work/part$i.wav")
done
sox "${parts[@]}" "$work/speech-once.wav"
for name in demo speech; do
  once="$(soxi -D "$work/$name-once.wav")"
  repeats="$(python3 -c "import math; print(max(0, math.ceil($minutes * 60 / $once) - 1))")"
  sox "$work/$name-once.wav" -b 24 "$work/$name.wav" repeat "$repeats" trim 0 "$((minutes * 60))"
done
declare -A settings=([demo]="--preset music --bpm 120" [speech]="--preset speech")
declare -A ceilings=([podcast]=-1 [ebu-r128]=-1 [atsc-a85]=-2 [streaming]=-1)
declare -A lufs=([podcast]=-16 [ebu-r128]=-23 [atsc-a85]=-24 [streaming]=-14)
declare -A loudnorm_time=([none]=0)
declare -A encoders=([mp3]="-c:a libmp3lame -b:a 128k" [m4a]="-c:a aac -b:a 128k")
level_times=()

cpu_seconds() {  # runs a command on one core; prints its user + system seconds
  local times="$work/times"
  taskset -c "$core" /usr/bin/time -f "%U %S" -o "$times" "$@" > /dev/null 2>&1 || { echo "finishing-vs-loudnorm: failed: $*" >&2; exit 1; }
  awk '{ printf "%.2f", $1 + $2 }' "$times"
}

ffmpeg_meter() {  # prints "integrated truepeak" of a file as ffmpeg's ebur128 filter reads it
  ffmpeg -hide_banner -nostats -i "$1" -af ebur128=peak=true -f null - 2>&1 \
    | awk '/Summary/ { summary = 1 } summary && /I:/ { i = $2 } summary && /Peak:/ { p = $2 } END { print i, p }'
}

measure() {  # prints "integrated range truepeak" of a file
  "$tool" --measure --json "$1" | python3 -c '
import json, sys
row = json.load(sys.stdin)[0]
print("%.2f %.2f %.2f" % (row["integratedLufs"], row["rangeLu"], row["truePeakDbtp"]))'
}

printf "%-7s %-10s | %-32s | %-32s | %s\n" "file" "target" "tidewell-render: LUFS LRA dBTP  s  xRT" "leveled + ffmpeg loudnorm: LUFS LRA dBTP s" "speed-up"
for name in demo speech; do
  seconds="$(soxi -D "$work/$name.wav")"
  read -r -a chosen <<< "${settings[$name]}"
  "$tool" --bundle "$bundle" "${chosen[@]}" -q "$work/$name.wav" "$work/$name-leveled.wav"
  level_time="$(cpu_seconds "$tool" --bundle "$bundle" "${chosen[@]}" -q "$work/$name.wav" "$work/$name-leveled.wav")"
  level_times+=("$name=$level_time")
  read -r leveled_lufs leveled_lra leveled_tp < <(measure "$work/$name-leveled.wav")
  echo "$name: ${seconds%.*} s; leveled $leveled_lufs LUFS, LRA $leveled_lra LU, $leveled_tp dBTP (leveling alone: $level_time s)"

  for target in podcast ebu-r128 atsc-a85 streaming; do
    ours_time="$(cpu_seconds "$tool" --bundle "$bundle" "${chosen[@]}" --loudness "$target" -q "$work/$name.wav" "$work/$name-$target.wav")"
    read -r ours_lufs ours_lra ours_tp < <(measure "$work/$name-$target.wav")
    ours_speed="$(python3 -c "print('%.0f' % ($seconds / $ours_time))")"

    theirs="-"
    speedup="-"
    if command -v ffmpeg > /dev/null; then
      filter="loudnorm=I=${lufs[$target]}:TP=${ceilings[$target]}:LRA=20"
      first="$(taskset -c "$core" /usr/bin/time -f "%U %S" -o "$work/t1" ffmpeg -hide_banner -nostats -i "$work/$name-leveled.wav" -af "$filter:print_format=json" -f null - 2>&1 | sed -n '/^{/,/^}/p')"
      values="$(python3 -c "import json,sys; m=json.loads(sys.argv[1]); print('measured_I=%s:measured_TP=%s:measured_LRA=%s:measured_thresh=%s:offset=%s' % (m['input_i'], m['input_tp'], m['input_lra'], m['input_thresh'], m['target_offset']))" "$first")"
      taskset -c "$core" /usr/bin/time -f "%U %S" -o "$work/t2" ffmpeg -hide_banner -nostats -y -i "$work/$name-leveled.wav" -af "$filter:$values:linear=true" -ar 48000 -c:a pcm_s24le "$work/$name-$target-loudnorm.wav" > /dev/null 2>&1
      theirs_time="$(cat "$work/t1" "$work/t2" | awk '{ s += $1 + $2 } END { printf "%.2f", s }')"
      loudnorm_time["$name-$target"]="$theirs_time"
      read -r theirs_lufs theirs_lra theirs_tp < <(measure "$work/$name-$target-loudnorm.wav")
      theirs="$theirs_lufs $theirs_lra $theirs_tp ${theirs_time}+${level_time}"
      speedup="$(python3 -c "print('%.1fx' % (($theirs_time + $level_time) / $ours_time))")"
    fi

    printf "%-7s %-10s | %6s %5s %5s %6s %5sx | %-32s | %s\n" "$name" "$target" "$ours_lufs" "$ours_lra" "$ours_tp" "$ours_time" "$ours_speed" "$theirs" "$speedup"
  done
done

command -v ffmpeg > /dev/null || exit 0
echo
echo "Delivered at 128 kb/s, measured as decoded: tidewell-render --measure (libebur128) / ffmpeg ebur128=peak=true"
printf "%-7s %-10s %-4s | %-44s | %-44s | %s\n" "file" "target" "as" "tidewell-render: LUFS dBTP / ffmpeg LUFS dBTP, s, xRT" "level + loudnorm + encode: LUFS dBTP / ffmpeg, s" "speed-up"
for entry in "${level_times[@]}"; do
  name="${entry%%=*}"
  level_time="${entry#*=}"
  seconds="$(soxi -D "$work/$name.wav")"
  read -r -a chosen <<< "${settings[$name]}"
  for target in podcast streaming; do
    for as in mp3 m4a; do
      ours_time="$(cpu_seconds "$tool" --bundle "$bundle" "${chosen[@]}" --loudness "$target" --bitrate 128 -q "$work/$name.wav" "$work/$name-$target.$as")"
      read -r ours_lufs _ ours_tp < <(measure "$work/$name-$target.$as")
      read -r ours_ffmpeg_lufs ours_ffmpeg_tp < <(ffmpeg_meter "$work/$name-$target.$as")
      ours_speed="$(python3 -c "print('%.0f' % ($seconds / $ours_time))")"

      read -r -a encoder <<< "${encoders[$as]}"
      encode_time="$(cpu_seconds ffmpeg -hide_banner -nostats -y -i "$work/$name-$target-loudnorm.wav" "${encoder[@]}" "$work/$name-$target-loudnorm.$as")"
      read -r theirs_lufs _ theirs_tp < <(measure "$work/$name-$target-loudnorm.$as")
      read -r theirs_ffmpeg_lufs theirs_ffmpeg_tp < <(ffmpeg_meter "$work/$name-$target-loudnorm.$as")
      theirs_time="$(python3 -c "print('%.2f' % (${loudnorm_time[$name-$target]} + $level_time + $encode_time))")"
      speedup="$(python3 -c "print('%.1fx' % ($theirs_time / $ours_time))")"

      printf "%-7s %-10s %-4s | %6s %5s / %6s %5s %6s %5sx | %6s %5s / %6s %5s %6s      | %s\n" "$name" "$target" "$as" \
        "$ours_lufs" "$ours_tp" "$ours_ffmpeg_lufs" "$ours_ffmpeg_tp" "$ours_time" "$ours_speed" \
        "$theirs_lufs" "$theirs_tp" "$theirs_ffmpeg_lufs" "$theirs_ffmpeg_tp" "$theirs_time" "$speedup"
    done
  done
done

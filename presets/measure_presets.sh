#!/usr/bin/env bash
# Measures every preset: the level spread (standard deviation in dB of 400 ms levels) before
# and after, on the demo clip (at its 120 BPM) and on generated speech whose sentences jump
# between loud and quiet, rendered through the built bundle with tidewell-render's --preset,
# which reads presets/*.preset. Prints the README's Markdown table, each preset's purpose
# taken from its file.
#
#     bash presets/measure_presets.sh
#
# Needs a release build (tidewell-render and the bundle; rebuild after editing a preset, so
# that the tool carries the new text), python3-numpy, espeak-ng and sox.
set -euo pipefail
cd "$(dirname "$0")/.."

tool="build/release/tidewell-render/tidewell_render_artefacts/Release/tidewell-render"
bundle="build/release/Tidewell_artefacts/Release/VST3/Tidewell.vst3"

render() { "$tool" --bundle "$bundle" "$@"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 tidewell-render/demo/make_demo.py "$work/demo.wav"

# Speech: sentences spoken at levels that jump by up to 20 dB, with short pauses.
sentences=(
  "Welcome back to the show. Today we talk about levels, loudness and why they matter."
  "This sentence was recorded far from the microphone, so it arrives much quieter."
  "And now the guest leans in and speaks up, clearly and close to the microphone."
  "A quiet aside follows, almost a whisper, that listeners strain to hear."
  "Back at a normal level, the host sums up what we have heard so far."
  "The caller on the telephone line is faint and thin, but still worth hearing."
  "Finally the host thanks everyone for listening and says goodbye until next week."
)
gains=(0 -17 -2 -19 -5 -15 0)
parts=()
for i in "${!sentences[@]}"; do
  espeak-ng -v en-us -s 165 -w "$work/raw$i.wav" "${sentences[$i]}"
  sox "$work/raw$i.wav" -r 48000 "$work/part$i.wav" gain -n -3 gain "${gains[$i]}" pad 0 0.5
  parts+=("$work/part$i.wav")
done
sox "${parts[@]}" "$work/speech.wav"

spreads() {  # prints "before after" from a render's summary
  awk '/level spread/ { print $3, $4 }'
}

purpose() {  # what a preset is for, as the tool lists it
  "$tool" --list-presets | awk -v name="$1" '$1 == name { sub(/^[^ ]+ +/, ""); print }'
}

echo "| Preset | For | Demo spread before → after (dB) | Speech spread before → after (dB) |"
echo "|---|---|---|---|"
for file in presets/*.preset; do
  name=$(basename "$file" .preset)
  read -r demo_before demo_after < <(render --preset "$name" --bpm 120 "$work/demo.wav" "$work/demo-out.wav" | spreads)
  read -r speech_before speech_after < <(render --preset "$name" "$work/speech.wav" "$work/speech-out.wav" | spreads)
  echo "| \`$name\` | $(purpose "$name") | $demo_before → $demo_after | $speech_before → $speech_after |"
done

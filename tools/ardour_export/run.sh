#!/bin/bash
# The plug-in in Ardour 7.3 (Debian 12's `ardour`, which the test command does not need:
# apt-get install ardour), headless: ardour7-lua with the Dummy backend, a session whose
# track plays 40 s of music at 120 BPM from disk (the demo's drums and chords), the plug-in
# inserted with the Music preset's values, "Use BPM" on and off, each format, exported at each
# buffer size again and again. Prints how many different outputs each gave and how far they lie
# from tidewell-render --bpm 120 of the same file; then loads the Music preset in Ardour for
# each format (a VST3 preset load that hangs is stopped by its time limit) and prints what
# Ardour's controls read afterwards.
#
#   bash tools/ardour_export/run.sh <Tidewell.vst3> <Tidewell.lv2> <outdir>
#
# The bundles are installed into a temporary HOME, never the user's. tidewell-render and the
# VST3 preset files are taken from the build tree the VST3 bundle is in, unless TIDEWELL_RENDER
# or TIDEWELL_VST3_PRESETS say where. BUFFERS (default "64 128 256 1024 2048"), REPEATS
# (default 3) and ARDOUR_TIMEOUT (seconds per Ardour run, default 900) change the run.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 <Tidewell.vst3> <Tidewell.lv2> <outdir>" >&2
    exit 2
fi

vst3=$(realpath "$1")
lv2=$(realpath "$2")
mkdir -p "$3"
out=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
repo=$(realpath "$here/../..")
build=$(realpath "$(dirname "$vst3")/../../..")
render=${TIDEWELL_RENDER:-$build/tidewell-render/tidewell_render_artefacts/Release/tidewell-render}
vst3_presets=${TIDEWELL_VST3_PRESETS:-$build/host-presets/vst3}
buffers=${BUFFERS:-64 128 256 1024 2048}
repeats=${REPEATS:-3}
limit=${ARDOUR_TIMEOUT:-900}
lv2_uri=$(sed -n 's/^<\(https:[^>]*\)>$/\1/p' "$lv2/manifest.ttl" | head -1)
length=1920000 # 40 s at 48 kHz
export_preset=5a1d7c2e-7e64-4c39-9a63-3f0d1b3a2f41

for needed in "$vst3/Contents/x86_64-linux/Tidewell.so" "$lv2/manifest.ttl" "$render" /usr/bin/ardour7-lua /usr/bin/sox; do
    [ -e "$needed" ] || { echo "run.sh: $needed is missing" >&2; exit 1; }
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.vst3/presets" "$home/.lv2" "$home/.config/ardour7/export" "$out/exports" "$out/logs"
rm -f "$out"/exports/*.wav
cp -r "$vst3" "$home/.vst3/"
cp -r "$lv2" "$home/.lv2/"
[ -d "$vst3_presets" ] && cp -r "$vst3_presets"/. "$home/.vst3/presets/"
export HOME="$home" LV2_PATH="$home/.lv2" TW_LV2_URI="$lv2_uri"
# The plug-in's message thread opens an X connection, and with DISPLAY unset the framework
# takes :0, which may be another program's display that goes away mid-run: none for it.
export DISPLAY=unix:65535

# Exports as 32-bit float WAV at the session's rate: no dither, no normalisation.
cat > "$home/.config/ardour7/export/tidewell-float.preset" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$export_preset" name="Tidewell float">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="0" path="$out/exports"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
EOF

# Ardour finds a VST3 plug-in through the cache its scanner writes, and takes the cache for
# stale unless it is newer than the module, to the second: the copies get an older time.
find "$home/.vst3" -exec touch -d "@$(($(date +%s) - 60))" {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$home/.vst3/Tidewell.vst3"

echo "== material: 40 s of the demo's music at 120 BPM"
/usr/bin/python3 "$repo/tidewell-render/demo/make_demo.py" "$home/demo30.wav"
sox "$home/demo30.wav" "$home/demo30.wav" -b 24 "$out/music.wav" trim 0 "${length}s"

echo "== session"
template="$home/sessions/bounce"
mkdir -p "$home/sessions"
TW_SESSION="$template" timeout "$limit" ardour7-lua "$here/create.lua" > "$out/logs/create.log" 2>&1
cp "$out/music.wav" "$template/interchange/bounce/audiofiles/music.wav"
/usr/bin/python3 "$here/place_file.py" "$template/bounce.ardour" music.wav "$length"

# One fresh copy of the session per Ardour run, named as the template so its paths hold.
fresh_session() {
    rm -rf "$home/run" && mkdir -p "$home/run" && cp -r "$template" "$home/run/bounce"
    echo "$home/run/bounce"
}

for bpm in on off; do
    "$render" --bundle "$vst3" --preset music --set "useBPMToggleID=$bpm" --bpm 120 --depth float \
        "$out/music.wav" "$out/render-bpm-$bpm.wav" > "$out/logs/render-bpm-$bpm.log" 2>&1
    "$render" --bundle "$vst3" --preset music --set "useBPMToggleID=$bpm" --list |
        awk 'NR > 1 { v = $NF; if (v == "on") v = 1; if (v == "off") v = 0; print $1, v }' > "$home/settings-bpm-$bpm.txt"

    for format in VST3 LV2; do
        name="$format-bpm-$bpm"
        echo "== exports: $name, buffers $buffers, $repeats each"
        for buffer in $buffers; do
            # One Ardour run a buffer size (see export.lua).
            # Judged by what it wrote: Ardour 7.3 may still crash on its way out (see export.lua),
            # and with its output unflushed.
            TW_SESSION=$(fresh_session) TW_FORMAT=$format TW_SETTINGS="$home/settings-bpm-$bpm.txt" TW_BUFFER=$buffer \
                TW_REPEATS=$repeats TW_LENGTH=$length TW_OUT="$out/exports" TW_NAME=$name TW_EXPORT_PRESET=$export_preset \
                timeout "$limit" ardour7-lua "$here/export.lua" > "$out/logs/$name-b$buffer.log" 2>&1 || true
            written=$(find "$out/exports" -name "$name-b$buffer-r*.wav" -size +1k | wc -l)
            if [ "$written" -ne "$repeats" ]; then
                echo "   buffer $buffer: $written of $repeats exports written, see $out/logs/$name-b$buffer.log"
            fi
        done
        grep -h -E "^export.lua: .*values set" "$out/logs/$name"-b*.log | sort | uniq -c | sed 's/^ */   /' || true
    done
done

echo
/usr/bin/python3 "$here/compare.py" "$out" | tee "$out/table.txt"

echo
echo "== the Music preset loaded in Ardour"
"$render" --bundle "$vst3" --preset music --list | awk 'NR > 1 { v = $NF; if (v == "on") v = 1; if (v == "off") v = 0; print $1, v }' > "$home/music.txt"
for format in VST3 LV2; do
    started=$(date +%s)
    if TW_SESSION=$(fresh_session) TW_FORMAT=$format TW_PRESET=Music timeout 120 ardour7-lua "$here/preset.lua" > "$out/logs/preset-$format.log" 2>&1; then
        outcome="completed in $(($(date +%s) - started)) s"
    else
        status=$?
        [ $status -eq 124 ] && outcome="did not complete: stopped after 120 s (hung)" || outcome="failed (exit $status)"
    fi
    grep -q "^preset.lua: loaded" "$out/logs/preset-$format.log" || outcome="$outcome; the load never returned"
    # Ardour's controls against the preset's values: VST3 numbered in the plug-in's order, LV2 by ID.
    right=$(awk -v format="$format" '
        FNR == NR { id[NR - 1] = $1; want[$1] = $2; next }
        $1 == "control" { key = $2; if (format == "VST3") { sub(/^#/, "", key); key = id[key] }
                          if (key in want) { total++; if ((($3 - want[key]) ^ 2) < 1e-8) right++ } }
        END { printf "%d of %d", right, total }' "$home/music.txt" "$out/logs/preset-$format.log")
    echo "$format: preset load $outcome; Ardour's controls read the preset's value for $right parameters" | tee -a "$out/table.txt"
done

#!/usr/bin/env bash
# Sets everything up, builds the plug-in and tidewell-render in release, installs the VST3
# bundle into ~/.vst3 with its presets under ~/.vst3/presets, the LV2 bundle (which carries
# its presets) into ~/.lv2 and the tool into ~/.local/bin, then levels the demo clip through
# the installed bundle to show that it works.
source "$(dirname "$0")/common.sh"

setup
build release release --target Tidewell_VST3 Tidewell_LV2 tidewell_render

bundle="build/release/Tidewell_artefacts/Release/VST3/Tidewell.vst3"
destination="$HOME/.vst3"
mkdir -p "$destination"
rm -rf "$destination/Tidewell.vst3"
cp -R "$bundle" "$destination/"
echo "install: Tidewell.vst3 is in $destination"

# The VST3 presets go where VST3 hosts on Linux look for a plug-in's presets: the build
# writes them under <maker>/<plug-in>/ folders, which are copied as they are. Presets the
# user saved there stay; ours replace their earlier copies.
presets="build/release/host-presets/vst3"
preset_destination="$HOME/.vst3/presets"
mkdir -p "$preset_destination"
cp -R "$presets/." "$preset_destination/"
for folder in "$presets"/*/*/; do
  echo "install: the VST3 presets are in $preset_destination/${folder#"$presets/"}"
done

lv2_bundle="build/release/Tidewell_artefacts/Release/LV2/Tidewell.lv2"
lv2_destination="$HOME/.lv2"
mkdir -p "$lv2_destination"
rm -rf "$lv2_destination/Tidewell.lv2"
cp -R "$lv2_bundle" "$lv2_destination/"
echo "install: Tidewell.lv2 is in $lv2_destination"

tool="build/release/tidewell-render/tidewell_render_artefacts/Release/tidewell-render"
bin="$HOME/.local/bin"
mkdir -p "$bin"
install -m 755 "$tool" "$bin/tidewell-render"
echo "install: tidewell-render is in $bin"
case ":$PATH:" in *":$bin:"*) ;; *) echo "install: add $bin to your PATH to run tidewell-render by name" ;; esac

# The demo: drums and chords whose sections jump between loud and quiet, leveled through
# the bundle just installed and finished for streaming.
demo="build/demo"
mkdir -p "$demo"
/usr/bin/python3 tidewell-render/demo/make_demo.py "$demo/tidewell-demo.wav"
read -r -a demo_settings < tidewell-render/demo/demo-settings.txt
echo "install: finishing the demo: tidewell-render ${demo_settings[*]} --loudness streaming $demo/tidewell-demo.wav $demo/tidewell-demo-final.wav --plot $demo/tidewell-demo.png"
"$bin/tidewell-render" "${demo_settings[@]}" --loudness streaming "$demo/tidewell-demo.wav" "$demo/tidewell-demo-final.wav" --plot "$demo/tidewell-demo.png"
echo "install: the demo's loudness before and after:"
"$bin/tidewell-render" --measure "$demo/tidewell-demo.wav" "$demo/tidewell-demo-final.wav"
echo "install: listen to $demo/tidewell-demo.wav and $demo/tidewell-demo-final.wav; the plot is $demo/tidewell-demo.png"

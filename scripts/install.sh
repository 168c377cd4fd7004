#!/usr/bin/env bash
# Sets everything up, builds the plug-in in release and installs the VST3 bundle into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/bootstrap.sh
cmake --preset release
cmake --build --preset release --target Tidewell_VST3

bundle="build/release/Tidewell_artefacts/Release/VST3/Tidewell.vst3"
destination="$HOME/.vst3"
mkdir -p "$destination"
rm -rf "$destination/Tidewell.vst3"
cp -R "$bundle" "$destination/"
echo "install: Tidewell.vst3 is in $destination"

#!/usr/bin/env bash
# Tidewell's LV2 beside the open-source peer, LSP Autogain Stereo 1.2.21 (Debian 13's
# lsp-plugins-lv2), in one host on the same files: music (the demo) and pink noise, 30 s each,
# at host blocks of 64, 512 and 2048 samples, both at their defaults. The host is
# tidewell_lv2_side_by_side, one program on one lilv: it runs inside a Debian 13 chroot,
# where the peer is installed from Debian's own package and Tidewell's bundle, built here,
# runs too (the chroot's C library is newer than this machine's). Each plug-in is run once
# a round, the two alternating from round to round, pinned to one core; the table gives the
# medians over the rounds in milliseconds of CPU per second of audio, and the peer's over
# Tidewell's.
#
# Needs a release build (Tidewell_LV2 and tidewell_lv2_side_by_side), debootstrap, sox and
# python3-numpy. The first run makes the chroot with debootstrap, from the Debian mirror this
# machine's apt already uses (a few minutes, as root).
#
# Usage: [CORE=n] [ROUNDS=n] [RATE=hz] [TIDEWELL_PEER_CHROOT=dir] [TIDEWELL_LV2_BUNDLE=dir] bench/lv2-side-by-side.sh
#   CORE: the core both run on, default 13 (choose an idle one); ROUNDS: default 9;
#   RATE: the sample rate, default 48000 (the files are resampled to it);
#   TIDEWELL_PEER_CHROOT: where the chroot lives, default ~/.cache/tidewell-deps/trixie-lv2-peer;
#   TIDEWELL_LV2_BUNDLE: another Tidewell.lv2 to measure (an older build, say).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/debian-mirror.sh

die() { echo "lv2-side-by-side: $*" >&2; exit 1; }

core="${CORE:-13}"
rounds="${ROUNDS:-9}"
rate="${RATE:-48000}"
deps="${TIDEWELL_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tidewell-deps}"
root="${TIDEWELL_PEER_CHROOT:-$deps/trixie-lv2-peer}"
bundle="${TIDEWELL_LV2_BUNDLE:-build/release/Tidewell_artefacts/Release/LV2/Tidewell.lv2}"
host="build/release/tidewell_lv2_side_by_side"
peer_version="1.2.21"
peer_uri="http://lsp-plug.in/plugins/lv2/autogain_stereo"
tidewell_uri="https://quillmarsh.com/plugins/tidewell"
# The peer and lilv, and the libraries Tidewell's bundle links beside the C++ runtime.
packages="lsp-plugins-lv2,liblilv-0-0,libcurl4t64,libpng16-16t64,libjpeg62-turbo,libfontconfig1,libfreetype6"

[ -x "$host" ] && [ -f "$bundle/libTidewell.so" ] || die "build Tidewell_LV2 and tidewell_lv2_side_by_side in release first"
command -v sox > /dev/null || die "needs sox"

if [ ! -x "$root/usr/bin/dpkg" ]; then
  command -v debootstrap > /dev/null || die "needs debootstrap (apt-get install debootstrap)"
  [ "$(id -u)" -eq 0 ] || die "making the chroot needs root"
  mirror="$(debian_mirror)" || die "cannot make the chroot without a Debian mirror"
  echo "lv2-side-by-side: making a Debian 13 chroot in $root from $mirror"
  debootstrap --variant=minbase --include="$packages" trixie "$root.partial" "$mirror" > "$deps/trixie-lv2-peer.log" 2>&1 \
    || die "debootstrap failed; see $deps/trixie-lv2-peer.log"
  mv "$root.partial" "$root"
fi

installed="$(chroot "$root" dpkg-query -W -f='${Version}' lsp-plugins-lv2 2> /dev/null || true)"
[[ "$installed" == "$peer_version"-* ]] || die "the chroot has lsp-plugins-lv2 '$installed', not $peer_version"

# Everything the host runs, inside the chroot; made afresh every run.
inside="/opt/tidewell-side-by-side"
work="$root$inside"
rm -rf "$work"
mkdir -p "$work/lv2"
trap 'rm -rf "$work"' EXIT
cp "$host" "$work/"
cp -r "$bundle" "$work/lv2/Tidewell.lv2"

/usr/bin/python3 tidewell-render/demo/make_demo.py "$work/demo.wav"
sox "$work/demo.wav" -t f32 -r "$rate" -c 2 "$work/music.f32"
sox -R -n -r "$rate" -c 2 -t f32 "$work/noise.f32" synth 30 pinknoise gain -12

echo "Tidewell ($bundle) and LSP Autogain Stereo $installed, defaults, $rate Hz, core $core, medians of $rounds interleaved rounds"
printf "%-6s %6s | %18s | %18s | %s\n" "file" "block" "Tidewell ms CPU/s" "peer ms CPU/s" "peer / Tidewell"
# The plug-in's message thread opens an X connection, and with DISPLAY unset the framework
# takes ":0", which may be anyone's display; it is given one that no-one has.
for file in music noise; do
  for block in 64 512 2048; do
    result="$(taskset -c "$core" chroot "$root" env -i HOME=/root PATH=/usr/bin:/bin DISPLAY=unix:65535 LV2_PATH="/usr/lib/lv2:$inside/lv2" \
      "$inside/tidewell_lv2_side_by_side" "$rate" "$block" "$rounds" "$inside/$file.f32" "$tidewell_uri" "$peer_uri")" \
      || die "the host failed on $file at $block"
    ours="$(awk -v uri="$tidewell_uri" '$1 == uri { print $2 }' <<< "$result")"
    theirs="$(awk -v uri="$peer_uri" '$1 == uri { print $2 }' <<< "$result")"
    printf "%-6s %6s | %18.3f | %18.3f | %.2f\n" "$file" "$block" "$ours" "$theirs" "$(awk -v a="$theirs" -v b="$ours" 'BEGIN { print a / b }')"
  done
done

#!/usr/bin/env bash
# Installs what the build needs and brings in JUCE 8.0.6 from Debian 13's source
# package (with Debian's patches applied). Idempotent: a second run needs no network.
set -euo pipefail

JUCE_VERSION="8.0.6"
JUCE_DEBIAN_VERSION="8.0.6+ds-2"
JUCE_SUITE="trixie"
VST3_SDK_STRING="VST 3.7.12"
DEPS_DIR="${TIDEWELL_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tidewell-deps}"
JUCE_DIR="$DEPS_DIR/juce-$JUCE_VERSION"

PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev ccache
  # scripts/check-format.sh and scripts/format.sh run Debian's clang-format (14).
  clang-format
  libasound2-dev libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev
  libxrandr-dev libxrender-dev libgl-dev libpng-dev libjpeg-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  # The engine tests hold the carrier's resampler to libsoxr's.
  libsoxr-dev
  # DejaVu Sans (fonts-dejavu-core) also draws the editor's gear sign, U+2699.
  fonts-dejavu-core fonts-dejavu-extra
  xvfb xauth sox libsndfile1-dev espeak-ng
  # The delivery tests decode M4A with ffmpeg, a decoder apart from the tool's; the bench compares with its loudnorm.
  ffmpeg
  # tidewell-render measures loudness (ITU-R BS.1770, EBU R 128) with libebur128.
  libebur128-dev
  # It encodes MP3, Opus, Vorbis and AAC (M4A) and reads what FFmpeg reads through FFmpeg's
  # libraries, carries tags with TagLib and changes the sample rate with libsoxr.
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libtag1-dev libsoxr-dev
  # The LV2 tests load the bundle through Debian's lilv, as LV2 hosts do, and check its
  # description with lv2_validate (sord_validate comes with sordi).
  liblilv-dev lilv-utils lv2-dev sordi
  python3-pil python3-numpy fonts-liberation fonts-dancingscript
)

# Only the fuzzing and real-time-sanitizer builds need clang; "bootstrap.sh clang" adds it.
CLANG_PACKAGES=(clang-22 libclang-rt-22-dev)
for group in "$@"; do
  case "$group" in
    clang) PACKAGES+=("${CLANG_PACKAGES[@]}") ;;
    *) echo "bootstrap: unknown package group '$group' (known: clang)" >&2; exit 2 ;;
  esac
done

die() { echo "bootstrap: $*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    die "need root to run: $* (re-run as root or install sudo)"; fi
}

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "bootstrap: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    || die "could not install ${missing[*]}; check that apt can reach the Debian archive"
}

# debian_mirror: the mirror this machine already uses.
source "$(dirname "${BASH_SOURCE[0]}")/debian-mirror.sh"

juce_is_ready() {
  [ -f "$JUCE_DIR/CMakeLists.txt" ] || return 1
  grep -q "project(JUCE VERSION $JUCE_VERSION" "$JUCE_DIR/CMakeLists.txt" || return 1
  grep -rqs "\"$VST3_SDK_STRING\"" "$JUCE_DIR/modules/juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/fplatform.h" \
    "$JUCE_DIR/modules/juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/vsttypes.h"
}

fetch_juce() {
  juce_is_ready && return 0
  local work mirror
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  mirror=$(debian_mirror) || die "cannot fetch juce without a Debian mirror"
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/parts"
  cat > "$work/sources.list" <<SRC
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $JUCE_SUITE main
SRC
  local apt_opts=(-o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/parts"
                  -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o "APT::Sandbox::User=root")
  echo "bootstrap: fetching the juce $JUCE_DEBIAN_VERSION source package"
  apt-get "${apt_opts[@]}" update -qq || die "apt could not read the $JUCE_SUITE source index from $mirror"
  (cd "$work" && apt-get "${apt_opts[@]}" source --download-only -qq "juce=$JUCE_DEBIAN_VERSION") \
    || die "juce $JUCE_DEBIAN_VERSION is not available from $mirror ($JUCE_SUITE)"
  rm -rf "$JUCE_DIR"
  mkdir -p "$DEPS_DIR"
  (cd "$work" && dpkg-source -x --no-check ./*.dsc "$JUCE_DIR" >/dev/null) || die "dpkg-source could not unpack juce"
  rm -f "$DEPS_DIR"/juce_*.orig.tar.*
  juce_is_ready || die "unpacked JUCE is not version $JUCE_VERSION with $VST3_SDK_STRING"
}

install_packages
fetch_juce
echo "bootstrap: JUCE $JUCE_VERSION ready at $JUCE_DIR"

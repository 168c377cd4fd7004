#!/usr/bin/env bash
# Writes the media_file harness's seeds: a quarter second of tone in each container
# tidewell-render reads, with the tags, a cover and chapters a podcast episode carries, made
# small (8 to 16 kHz, low bit rates) so that the fuzzer's mutations reach the tags quickly.
set -euo pipefail
cd "$(dirname "$0")"
out=corpus/media_file
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

cat >"$work/chapters.txt" <<'CHAPTERS'
;FFMETADATA1
title=Épisode 12
artist=Ana Ruiz
album=Tidewell Talks
track=12
date=2026
genre=Podcast
comment=Recorded at the harbour
[CHAPTER]
TIMEBASE=1/1000
START=0
END=100
title=Intro
[CHAPTER]
TIMEBASE=1/1000
START=100
END=250
title=北川
CHAPTERS

ff() { ffmpeg -nostdin -v error -y "$@"; }
ff -f lavfi -i color=c=blue:s=8x8:d=1 -frames:v 1 "$work/cover.png"
tone() { echo -f lavfi -i "sine=f=440:r=$1:d=$2" -i "$work/chapters.txt"; }
tagged=(-map_metadata 1 -map_chapters 1 -map 0:a)
# ffmpeg writes no chapter comments into FLAC or Vorbis: they are given as the comments.
comments=(-metadata CHAPTER000=00:00:00.000 -metadata CHAPTER000NAME=Intro -metadata CHAPTER001=00:00:00.100 -metadata CHAPTER001NAME=北川)

# shellcheck disable=SC2046 # tone's words are ffmpeg's arguments
ff $(tone 16000 0.25) -i "$work/cover.png" "${tagged[@]}" -map 2:v -c:v copy -disposition:v attached_pic \
  -c:a libmp3lame -b:a 8k -id3v2_version 4 "$out/episode.mp3"
ff $(tone 8000 0.25) "${tagged[@]}" -c:a aac -b:a 8k "$out/episode.m4a"
ff $(tone 16000 0.25) "${tagged[@]}" -c:a libopus -b:a 6k "$out/episode.opus"
ff $(tone 8000 0.25) "${tagged[@]}" "${comments[@]}" -c:a libvorbis -q:a 0 "$out/episode.ogg"
ff $(tone 8000 0.1) "${tagged[@]}" "${comments[@]}" -c:a flac -sample_fmt s16 "$out/episode.flac"
ff $(tone 16000 0.25) "${tagged[@]}" -c:a libopus -b:a 6k "$out/episode.mka"
ff $(tone 8000 0.05) "${tagged[@]}" -c:a pcm_s16le -write_id3v2 1 "$out/episode.wav"

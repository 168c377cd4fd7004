#!/usr/bin/python3
"""Compares the gain Tidewell applied to one material at two sample rates.

    applied_gain.py REF_IN REF_OUT IN OUT

Each pair is a file and its leveled render, at the reference rate (REF_*) and at another.
The applied gain is the output RMS over the input RMS in 50 ms windows taken by time, where
the input (at both rates) lies above -60 dBFS. Prints the median, 95th percentile and
maximum of the gains' difference in dB, and the number of windows compared.
"""
import struct
import sys

import numpy as np

WINDOW_SECONDS = 0.05
FLOOR_DB = -60.0


def read_wav(path):
    """PCM (16, 24, 32 bit) or float (32, 64 bit) WAV, as float64 frames x channels."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"applied_gain: {path} is not a WAV file")
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos : pos + 4], struct.unpack("<I", data[pos + 4 : pos + 8])[0]
        body = data[pos + 8 : pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            frames = body
        pos += 8 + size + (size & 1)
    if fmt is None or frames is None:
        sys.exit(f"applied_gain: {path} has no audio")
    tag, channels, rate, bits = fmt
    if tag == 3:
        x = np.frombuffer(frames, dtype="<f4" if bits == 32 else "<f8").astype(np.float64)
    elif bits == 24:
        raw = np.frombuffer(frames, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
        x = ((raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)) << 8 >> 8) / 2.0**23
    else:
        x = np.frombuffer(frames, dtype={16: "<i2", 32: "<i4"}[bits]) / 2.0 ** (bits - 1)
    return x.reshape(-1, channels), rate


def window_levels(frames, rate, count):
    """RMS over all channels of each 50 ms window, its edges rounded to samples."""
    edges = np.round(np.arange(count + 1) * WINDOW_SECONDS * rate).astype(np.int64)
    squares = np.concatenate([[0.0], np.cumsum(np.sum(frames**2, axis=1))])
    sums = squares[edges[1:]] - squares[edges[:-1]]
    return np.sqrt(np.maximum(sums, 0.0) / (np.diff(edges) * frames.shape[1]))


def applied_gain(input_path, output_path, count=None):
    x, rate = read_wav(input_path)
    y, output_rate = read_wav(output_path)
    if output_rate != rate or len(y) != len(x):
        sys.exit(f"applied_gain: {output_path} does not match {input_path}")
    if count is None:
        count = int(len(x) / rate / WINDOW_SECONDS)
    level_in = window_levels(x, rate, count)
    level_out = window_levels(y, rate, count)
    with np.errstate(divide="ignore"):
        in_db = 20 * np.log10(level_in)
        gain_db = 20 * np.log10(np.maximum(level_out, 1e-12) / np.maximum(level_in, 1e-12))
    return in_db, gain_db


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: applied_gain.py REF_IN REF_OUT IN OUT")
    ref_in, ref_gain = applied_gain(sys.argv[1], sys.argv[2])
    other_in, other_gain = applied_gain(sys.argv[3], sys.argv[4])
    count = min(len(ref_gain), len(other_gain))
    heard = (ref_in[:count] > FLOOR_DB) & (other_in[:count] > FLOOR_DB)
    difference = np.abs(ref_gain[:count] - other_gain[:count])[heard]
    if len(difference) == 0:
        sys.exit("applied_gain: no window above -60 dBFS")
    print(f"{np.median(difference):.2f} {np.percentile(difference, 95):.2f} {np.max(difference):.2f} {len(difference)}")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Prints run.sh's table: for each format, "Use BPM" setting and buffer size, how many
different outputs its repeated exports gave, and how far the exports' gain lies from
tidewell-render's output of the same file (per 50 ms window: the level difference in dB,
median, 95th percentile and largest, over the export that lies farthest).

    compare.py OUT_DIR
Exports are OUT_DIR/exports/<format>-bpm-<on|off>-b<buffer>-r<take>.wav, renders
OUT_DIR/render-bpm-<on|off>.wav.
"""
import collections
import hashlib
import pathlib
import re
import subprocess
import sys

import numpy as np

RATE = 48000
WINDOW = RATE // 20  # 50 ms
QUIET = 1e-4  # windows quieter than -80 dBFS in either file say nothing about the gain


def samples(path):
    raw = subprocess.run(["sox", str(path), "-t", "f32", "-c", "2", "-"], check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype=np.float32).reshape(-1, 2).astype(np.float64)


def window_levels(audio):
    frames = len(audio) // WINDOW
    blocks = audio[: frames * WINDOW].reshape(frames, WINDOW * 2)
    return np.sqrt(np.mean(blocks ** 2, axis=1))


def gain_differences_db(export, render):
    length = min(len(export), len(render))
    a, b = window_levels(export[:length]), window_levels(render[:length])
    heard = (a > QUIET) & (b > QUIET)
    return np.abs(20.0 * np.log10(a[heard] / b[heard]))


def main():
    out = pathlib.Path(sys.argv[1])
    groups = collections.defaultdict(list)
    pattern = re.compile(r"^(VST3|LV2)-bpm-(on|off)-b(\d+)-r(\d+)\.wav$")
    for path in sorted((out / "exports").glob("*.wav")):
        match = pattern.match(path.name)
        if match:
            groups[(match[1], match[2], int(match[3]))].append(path)

    renders = {bpm: samples(out / f"render-bpm-{bpm}.wav") for bpm in ("on", "off") if (out / f"render-bpm-{bpm}.wav").exists()}
    print(f"{'format':6} {'Use BPM':7} {'buffer':>6} {'exports':>7} {'distinct':>8}   vs tidewell-render --bpm 120, 50 ms gain dB: {'median':>7} {'95th':>7} {'max':>7}   max |sample diff|")
    for (fmt, bpm, buffer), paths in sorted(groups.items(), key=lambda item: (item[0][0], item[0][1], item[0][2])):
        audio = [samples(path) for path in paths]
        audio = [a for a in audio if len(a) == max(len(b) for b in audio) and len(a) > 0]  # complete exports only
        distinct = len({hashlib.sha1(a.tobytes()).hexdigest() for a in audio})
        worst = None
        for a in audio:
            if bpm not in renders:
                break
            differences = gain_differences_db(a, renders[bpm])
            length = min(len(a), len(renders[bpm]))
            if len(differences) == 0:
                continue  # an export with nothing heard: counted, not compared
            figures = (np.median(differences), np.percentile(differences, 95), differences.max(), np.abs(a[:length] - renders[bpm][:length]).max())
            if worst is None or figures[2] > worst[2]:
                worst = figures
        figures = "{:7.3f} {:7.3f} {:7.3f}   {:.2e}".format(*worst) if worst else "(no render)"
        print(f"{fmt:6} {bpm:7} {buffer:6d} {len(audio):7d} {distinct:8d}   {'':47}{figures}")


if __name__ == "__main__":
    main()

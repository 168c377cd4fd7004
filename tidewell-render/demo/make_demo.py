#!/usr/bin/python3
"""Writes the demo clip: 30 s at 120 BPM of drums and chords whose sections jump between
loud and quiet by 15 to 20 dB, as a 24-bit stereo 48 kHz WAV.

    /usr/bin/python3 make_demo.py OUT.wav

Deterministic: the noise has a fixed seed, so every run writes the same samples.
"""
import sys
import wave

import numpy as np

RATE = 48000
BPM = 120.0
BEAT = 60.0 / BPM
BAR = 4 * BEAT
# (bars, gain in dB): loud and quiet sections, 15 bars = 30 s.
SECTIONS = [(3, 0.0), (3, -18.0), (2, 0.0), (3, -16.0), (2, -1.0), (2, -20.0)]
# One chord a bar, as MIDI notes: Am, F, C, G.
CHORDS = [(57, 60, 64), (53, 57, 60), (48, 55, 64), (55, 59, 62)]
PEAK = 10 ** (-1.0 / 20.0)


def seconds(n):
    return int(round(n * RATE))


def kick(length):
    t = np.arange(length) / RATE
    frequency = 45.0 + 75.0 * np.exp(-t * 30.0)
    phase = 2 * np.pi * np.cumsum(frequency) / RATE
    return np.sin(phase) * np.exp(-t * 9.0)


def snare(length, rng):
    t = np.arange(length) / RATE
    noise = rng.uniform(-1.0, 1.0, length) * np.exp(-t * 18.0)
    tone = np.sin(2 * np.pi * 190.0 * t) * np.exp(-t * 25.0)
    return 0.55 * noise + 0.45 * tone


def hat(length, rng):
    t = np.arange(length) / RATE
    noise = rng.uniform(-1.0, 1.0, length)
    bright = np.diff(noise, prepend=0.0)  # first difference: a cheap high-pass
    return 0.5 * bright * np.exp(-t * 70.0)


def chord(notes, length, detune):
    t = np.arange(length) / RATE
    out = np.zeros(length)
    for note in notes:
        f = 440.0 * 2 ** ((note - 69) / 12.0) * detune
        for harmonic in range(1, 9):
            out += np.sin(2 * np.pi * f * harmonic * t) / harmonic**1.3
    attack = np.minimum(1.0, t / 0.03)
    release = np.minimum(1.0, (length / RATE - t) / 0.12)
    return out * attack * np.clip(release, 0.0, 1.0) / len(notes)


def add(track, start, sound):
    end = min(len(track), start + len(sound))
    track[start:end] += sound[: end - start]


def render():
    rng = np.random.default_rng(120)
    bars = sum(n for n, _ in SECTIONS)
    length = seconds(bars * BAR)
    left, right = np.zeros(length), np.zeros(length)
    gain = np.zeros(length)

    position = 0
    for count, db in SECTIONS:
        gain[position : position + seconds(count * BAR)] = 10 ** (db / 20.0)
        position += seconds(count * BAR)

    for bar in range(bars):
        bar_start = seconds(bar * BAR)
        notes = CHORDS[bar % len(CHORDS)]
        add(left, bar_start, 0.22 * chord(notes, seconds(BAR), 1.0))
        add(right, bar_start, 0.22 * chord(notes, seconds(BAR), 1.003))
        for beat in range(4):
            start = seconds((bar * 4 + beat) * BEAT)
            drum = kick(seconds(0.35)) if beat % 2 == 0 else snare(seconds(0.25), rng)
            add(left, start, 0.5 * drum)
            add(right, start, 0.5 * drum)
            for eighth in (0.0, 0.5):
                h = hat(seconds(0.06), rng)
                add(left, start + seconds(eighth * BEAT), 0.16 * h)
                add(right, start + seconds(eighth * BEAT), 0.12 * h)

    # Short fades between sections, so the jumps are steps in level rather than clicks.
    fade = seconds(0.02)
    smooth = np.convolve(gain, np.ones(fade) / fade, mode="same")
    stereo = np.stack([left, right], axis=1) * smooth[:, None]
    return stereo * (PEAK / np.max(np.abs(stereo)))


def write_wav(path, stereo):
    samples = np.round(stereo * (2**23 - 1)).astype("<i4")
    packed = samples.view(np.uint8).reshape(-1, 4)[:, :3].tobytes()  # little-endian 24-bit
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(3)
        out.setframerate(RATE)
        out.writeframes(packed)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_demo.py OUT.wav")
    write_wav(sys.argv[1], render())

#!/usr/bin/python3
"""Writes the instrument material of the rate comparison as 24-bit stereo 48 kHz WAV files:

    make_instruments.py beat OUT.wav       plucked chords, a bass and drum hits at 120 BPM,
                                           in sections 12 to 20 dB apart (30 s)
    make_instruments.py ensemble OUT.wav   plucked strings over bowed, vibrato voices that
                                           swell and fade over phrases, no beat (32 s)

Deterministic: every random choice has a fixed seed.
"""
import os
import sys

import numpy as np

# The demo's own pieces: its rate and peak, its kick, and how it places sounds and writes files.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tidewell-render", "demo"))
from make_demo import PEAK, RATE, add, kick, write_wav
from make_demo import seconds as samples


def note_hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def pluck(midi, duration, rng, brightness=0.5):
    """Karplus-Strong: a noise burst circulating through a delay of one period, averaged
    and damped on each pass (computed a period at a time)."""
    period = max(2, int(round(RATE / note_hz(midi) - 0.5)))
    length = samples(duration)
    damping = 0.996 - 0.006 * (1.0 - brightness)
    y = np.zeros(length + period + 1)
    burst = rng.uniform(-1.0, 1.0, period)
    y[1 : period + 1] = burst - burst.mean()
    for start in range(period + 1, len(y), period):
        end = min(len(y), start + period)
        y[start:end] = damping * 0.5 * (y[start - period : end - period] + y[start - period - 1 : end - period - 1])
    out = y[1 : length + 1]
    return out * np.minimum(1.0, np.arange(length) / 48.0)


def bowed(midi, duration, rng):
    """A band-limited sawtooth with slow vibrato and a soft attack and release."""
    length = samples(duration)
    t = np.arange(length) / RATE
    vibrato = 1.0 + 0.004 * np.sin(2 * np.pi * (5.0 + rng.uniform(-0.3, 0.3)) * t + rng.uniform(0, 6.28))
    phase = 2 * np.pi * np.cumsum(note_hz(midi) * vibrato) / RATE
    out = np.zeros(length)
    harmonic = 1
    while note_hz(midi) * harmonic < 15000.0:
        out += np.sin(harmonic * phase) / harmonic
        harmonic += 1
    envelope = np.minimum(1.0, t / 0.25) * np.clip((duration - t) / 0.4, 0.0, 1.0)
    return out * envelope


def hit(length, rng, decay):
    t = np.arange(length) / RATE
    return rng.uniform(-1.0, 1.0, length) * np.exp(-t * decay)


def smooth_steps(gain, seconds):
    width = samples(seconds)
    return np.convolve(gain, np.ones(width) / width, mode="same")


def beat():
    rng = np.random.default_rng(33)
    beat_seconds = 0.5  # 120 BPM
    bars_and_db = [(3, 0.0), (3, -17.0), (2, -2.0), (3, -14.0), (2, 0.0), (2, -20.0)]
    bars = sum(n for n, _ in bars_and_db)
    length = samples(bars * 4 * beat_seconds)
    left, right, gain = np.zeros(length), np.zeros(length), np.zeros(length)
    position = 0
    for count, db in bars_and_db:
        gain[position : position + samples(count * 4 * beat_seconds)] = 10 ** (db / 20.0)
        position += samples(count * 4 * beat_seconds)
    chords = [(57, 64, 69, 72), (53, 60, 65, 69), (48, 55, 64, 67), (55, 62, 67, 71)]
    for bar in range(bars):
        notes = chords[bar % len(chords)]
        for b in range(4):
            start = samples((bar * 4 + b) * beat_seconds)
            for n, midi in enumerate(notes):
                strum = start + samples(0.012 * n)
                add(left, strum, 0.20 * pluck(midi, 0.9, rng, 0.7))
                add(right, strum + samples(0.004), 0.18 * pluck(midi, 0.9, rng, 0.6))
            add(left, start, 0.30 * pluck(notes[0] - 12, 0.45, rng, 0.3))
            add(right, start, 0.30 * pluck(notes[0] - 12, 0.45, rng, 0.3))
            drum = kick(samples(0.3)) if b % 2 == 0 else hit(samples(0.2), rng, 20.0)
            add(left, start, 0.45 * drum)
            add(right, start, 0.45 * drum)
            for eighth in (0.0, 0.5):
                h = np.diff(hit(samples(0.05), rng, 80.0), prepend=0.0)
                add(left, start + samples(eighth * beat_seconds), 0.12 * h)
                add(right, start + samples(eighth * beat_seconds), 0.10 * h)
    stereo = np.stack([left, right], axis=1) * smooth_steps(gain, 0.02)[:, None]
    return stereo * (PEAK / np.max(np.abs(stereo)))


def ensemble():
    rng = np.random.default_rng(34)
    duration = 32.0
    length = samples(duration)
    left, right = np.zeros(length), np.zeros(length)
    # Phrases: (start s, length s, bowed notes, level in dB at the phrase's peak).
    phrases = [
        (0.0, 6.0, (50, 57, 62, 66), -4.0),
        (5.5, 5.0, (47, 55, 62, 67), -22.0),
        (10.0, 7.0, (45, 52, 61, 64), -8.0),
        (16.5, 5.0, (43, 50, 59, 66), -26.0),
        (21.0, 6.0, (50, 57, 62, 69), 0.0),
        (26.5, 5.5, (38, 50, 57, 62), -18.0),
    ]
    for start, span, notes, db in phrases:
        level = 10 ** (db / 20.0)
        # A swell and fade over the phrase.
        t = np.arange(samples(span)) / RATE
        shape = np.sin(np.pi * np.clip(t / span, 0.0, 1.0)) ** 0.7
        for n, midi in enumerate(notes):
            voice = bowed(midi, span, rng) * shape * 0.12 * level
            pan = 0.3 + 0.4 * n / max(1, len(notes) - 1)
            add(left, samples(start), voice * (1.0 - pan))
            add(right, samples(start + 0.003 * n), voice * pan)
        # Plucked strings answering the phrase, a little behind it.
        for k in range(int(span / 0.37)):
            midi = notes[k % len(notes)] + 12
            at = samples(start + 0.2 + k * 0.37 + rng.uniform(0.0, 0.05))
            p = pluck(midi, 1.2, rng, 0.8) * 0.22 * level * rng.uniform(0.6, 1.0)
            add(left, at, p * 0.6)
            add(right, at + samples(0.002), p * 0.4)
    stereo = np.stack([left, right], axis=1)
    return stereo * (PEAK / np.max(np.abs(stereo)))


if __name__ == "__main__":
    makers = {"beat": beat, "ensemble": ensemble}
    if len(sys.argv) != 3 or sys.argv[1] not in makers:
        sys.exit("usage: make_instruments.py beat|ensemble OUT.wav")
    write_wav(sys.argv[2], makers[sys.argv[1]]())

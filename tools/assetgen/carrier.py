"""carrier.wav: the detector's impulse response.

A noise burst shaped to a level envelope and an octave-band response by
alternating projections: each round corrects the band response with a
minimum-phase filter (causal, so nothing leaks into the quiet start), then
forces the envelope back onto the samples. A run of spectral corrections settles the bands
last, then the peak, the sample sum, the energy and both ends are set exactly.
The level is the detector's calibration, so nothing is normalised.
"""

import struct

import numpy as np

from .carrier_measure import (BAND_EDGES_HZ, LENGTH_SAMPLES, SAMPLE_RATE,
                              band_powers_db)

RANDOM_SEED = 2
DESIGN_FFT_SIZE = 16384
PROJECTION_ROUNDS = 40
SETTLING_CORRECTIONS = 20
ENVELOPE_DETAIL_SAMPLES = 48

# Mean power per band in dB, one value per band of carrier_measure.
BAND_TARGETS_DB = [-27.0, -8.0] + [6.65] * 7 + [-2.5, -10.5, -45.0]

FLOOR_DB = -69.0
BURST_DB = -25.0
RISE_MS = (11.0, 15.0)
BURST_END_MS = 19.8
DECAY_JOIN_MS = 21.5
DECAY_START = (25.0, -30.5)  # ms, dBFS
DECAY_END = (95.0, -41.5)
FADE_MS = 15.0

PEAK_VALUE = 0.2376
PEAK_INDEX = 936
PEAK_HEADROOM = 0.97  # every other sample stays below this fraction of the peak
PEAK_BUMP_CUTOFF_HZ = 12000.0
PEAK_BUMP_HALF_LENGTH = 16
FINAL_FIX_ROUNDS = 4
SAMPLE_SUM = 0.0083
ENERGY = 2.279


def _smooth_step(u):
    u = np.clip(u, 0.0, 1.0)
    return 0.5 - 0.5 * np.cos(np.pi * u)


def _fade_out(length):
    """Gain that falls from 1 to exactly 0 at the last sample."""
    fade_length = int(FADE_MS * SAMPLE_RATE / 1000.0)
    gain = np.ones(length)
    gain[-fade_length:] = 0.5 + 0.5 * np.cos(np.pi * np.arange(1, fade_length + 1) / fade_length)
    return gain


def envelope_amplitude():
    """The intended short-term RMS of every sample, linear."""
    t = np.arange(LENGTH_SAMPLES) * 1000.0 / SAMPLE_RATE
    decay = DECAY_START[1] + (DECAY_END[1] - DECAY_START[1]) * (t - DECAY_START[0]) / (DECAY_END[0] - DECAY_START[0])
    rise = FLOOR_DB + (BURST_DB - FLOOR_DB) * _smooth_step((t - RISE_MS[0]) / (RISE_MS[1] - RISE_MS[0]))
    join = BURST_DB + (decay - BURST_DB) * _smooth_step((t - BURST_END_MS) / (DECAY_JOIN_MS - BURST_END_MS))
    level_db = np.where(t < RISE_MS[1], rise, np.where(t < BURST_END_MS, BURST_DB, join))
    return 10.0 ** (level_db / 20.0) * _fade_out(LENGTH_SAMPLES)


def _moving_rms(samples, width):
    cumulative = np.concatenate([[0.0], np.cumsum(samples ** 2)])
    index = np.arange(samples.size)
    low = np.clip(index - width // 2, 0, samples.size)
    high = np.clip(index + width // 2, 0, samples.size)
    return np.sqrt((cumulative[high] - cumulative[low]) / np.maximum(high - low, 1))


def _minimum_phase(magnitude):
    """Minimum-phase spectrum with the given magnitude (real cepstrum folding)."""
    cepstrum = np.fft.irfft(np.log(np.maximum(magnitude, 1e-12)), DESIGN_FFT_SIZE)
    half = DESIGN_FFT_SIZE // 2
    folded = np.zeros(DESIGN_FFT_SIZE)
    folded[0] = cepstrum[0]
    folded[1:half] = 2.0 * cepstrum[1:half]
    folded[half] = cepstrum[half]
    return np.exp(np.fft.rfft(folded))


def _band_centres_hz():
    edges = BAND_EDGES_HZ
    lowest_centre = edges[1] / 2.0
    return np.array([lowest_centre] + [np.sqrt(lo * hi) for lo, hi in zip(edges[1:-1], edges[2:])])


def _correct_bands(samples):
    """One causal filter pass that moves every band onto its target level."""
    error_db = np.array(BAND_TARGETS_DB) - band_powers_db(samples)
    frequencies = np.arange(DESIGN_FFT_SIZE // 2 + 1) * SAMPLE_RATE / DESIGN_FFT_SIZE
    gain_db = np.interp(np.log(np.maximum(frequencies, 1.0)), np.log(_band_centres_hz()), error_db / 2.0)
    filtered = np.fft.rfft(samples, DESIGN_FFT_SIZE) * _minimum_phase(10.0 ** (gain_db / 20.0))
    return np.fft.irfft(filtered, DESIGN_FFT_SIZE)[:samples.size]


def _peak_bump():
    """A short pulse with value 1 at its centre, band-limited and without DC, so
    raising the peak leaves the quiet low and top bands alone."""
    n = np.arange(-PEAK_BUMP_HALF_LENGTH, PEAK_BUMP_HALF_LENGTH + 1)
    window = 0.5 + 0.5 * np.cos(np.pi * n / (PEAK_BUMP_HALF_LENGTH + 1))
    cutoff = 2.0 * PEAK_BUMP_CUTOFF_HZ / SAMPLE_RATE
    pulse = np.sinc(cutoff * n) * window
    pulse -= window * np.sum(pulse) / np.sum(window)
    return pulse / pulse[PEAK_BUMP_HALF_LENGTH]


def design_response():
    amplitude = envelope_amplitude()
    detailed_amplitude = _moving_rms(amplitude, ENVELOPE_DETAIL_SAMPLES)
    rng = np.random.default_rng(RANDOM_SEED)
    samples = rng.standard_normal(LENGTH_SAMPLES) * amplitude
    limit = PEAK_HEADROOM * PEAK_VALUE

    # The minimum-phase passes delay by about one sample, so the peak is seeded one early.
    for _ in range(PROJECTION_ROUNDS):
        samples = _correct_bands(_correct_bands(samples))
        samples *= detailed_amplitude / np.maximum(_moving_rms(samples, ENVELOPE_DETAIL_SAMPLES), 1e-12)
        samples = np.clip(samples, -limit, limit)
        samples[PEAK_INDEX - 1] = PEAK_VALUE

    for _ in range(SETTLING_CORRECTIONS):
        samples = _correct_bands(samples)

    samples *= _fade_out(LENGTH_SAMPLES)
    samples[0] = 0.0
    bump = _peak_bump()
    bump_start = PEAK_INDEX - PEAK_BUMP_HALF_LENGTH
    # A whole-length Hann window moves the sum without touching either end.
    sum_window = np.hanning(LENGTH_SAMPLES)
    sum_window /= np.sum(sum_window)

    # Each fix disturbs the others a little; a few rounds make all three exact.
    for _ in range(FINAL_FIX_ROUNDS):
        samples *= np.sqrt(ENERGY / np.sum(samples ** 2))
        samples[bump_start:bump_start + bump.size] += (PEAK_VALUE - samples[PEAK_INDEX]) * bump
        samples += (SAMPLE_SUM - np.sum(samples)) * sum_window

    samples[0] = 0.0
    samples[-1] = 0.0
    samples[PEAK_INDEX] = PEAK_VALUE
    return samples.astype(np.float32)


def wav_bytes(samples):
    """RIFF/WAVE with exactly a 16-byte IEEE-float "fmt " chunk and a "data" chunk."""
    ieee_float_format = 3
    channels = 1
    bytes_per_sample = 4
    data = np.asarray(samples, dtype="<f4").tobytes()
    fmt = struct.pack("<HHIIHH", ieee_float_format, channels, SAMPLE_RATE,
                      SAMPLE_RATE * channels * bytes_per_sample, channels * bytes_per_sample,
                      8 * bytes_per_sample)
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def make_carrier():
    return wav_bytes(design_response())

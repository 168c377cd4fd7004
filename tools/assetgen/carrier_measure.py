"""How the detector impulse response is measured.

The generator steers its design with these measurements, and the C++ resource
test repeats them independently on the embedded bytes, so both must agree on
the definitions below.

Band response: the response is zero-padded to BAND_FFT_SIZE points; the power
of a band is the mean of |X[k]|^2 over the FFT bins k whose frequency
k * SAMPLE_RATE / BAND_FFT_SIZE lies in [low, high) (the last band also takes
the Nyquist bin). A flat response of unit gain (a single 1.0) measures 0 dB in
every band. Band edges are octaves below 11.25 kHz, then the three top bands.

Level envelope: the RMS of a 5 ms (240-sample) window centred on a time, in
dBFS (full scale 1.0).
"""

import numpy as np

SAMPLE_RATE = 48000
LENGTH_SAMPLES = 5738
BAND_FFT_SIZE = 8192
ENVELOPE_WINDOW_SAMPLES = 240

TOP_OCTAVE_EDGE_HZ = 11250.0
OCTAVES_BELOW_TOP = 8
BAND_EDGES_HZ = (
    [0.0]
    + [TOP_OCTAVE_EDGE_HZ / 2.0 ** k for k in range(OCTAVES_BELOW_TOP, -1, -1)]
    + [16000.0, 20000.0, SAMPLE_RATE / 2.0]
)


def band_powers_db(samples):
    """Mean power per band in dB, one value per pair of neighbouring edges."""
    spectrum = np.fft.rfft(np.asarray(samples, dtype=np.float64), BAND_FFT_SIZE)
    power = np.abs(spectrum) ** 2
    frequencies = np.arange(power.size) * SAMPLE_RATE / BAND_FFT_SIZE
    result = []

    for index, (low, high) in enumerate(zip(BAND_EDGES_HZ[:-1], BAND_EDGES_HZ[1:])):
        is_last = index == len(BAND_EDGES_HZ) - 2
        in_band = (frequencies >= low) & ((frequencies <= high) if is_last else (frequencies < high))
        result.append(10.0 * np.log10(np.mean(power[in_band])))

    return np.array(result)


def window_rms_db(samples, centre_ms):
    """RMS in dBFS of the 5 ms window centred on centre_ms."""
    centre = int(round(centre_ms * SAMPLE_RATE / 1000.0))
    start = centre - ENVELOPE_WINDOW_SAMPLES // 2
    window = np.asarray(samples[start:start + ENVELOPE_WINDOW_SAMPLES], dtype=np.float64)
    return 10.0 * np.log10(np.mean(window ** 2))

#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

namespace tidewell::test
{
/** A whole sound file in memory: interleaved samples scaled to +-1. */
struct Sound
{
    int channels = 0;
    int sampleRate = 0;
    int format = 0;
    std::vector<float> samples;

    long long frames() const { return channels > 0 ? static_cast<long long> (samples.size()) / channels : 0; }
    float at (long long frame, int channel) const { return samples[static_cast<std::size_t> (frame * channels + channel)]; }
};

/** Writes a file in the given libsndfile format (e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16). */
void writeSound (const std::string& path, const Sound& sound);

/** Reads a file; an empty Sound if it cannot be read. */
Sound readSound (const std::string& path);

/** Deterministic test material: noise bursts whose level steps between sections. */
Sound steppedNoise (int channels, int sampleRate, long long frames, int format);

/** Standard deviation in dB of 400 ms RMS windows taken every 100 ms, ignoring windows
    below -60 dBFS: computed directly, window by window, as a reference. */
double levelSpreadDb (const Sound& sound);
} // namespace tidewell::test

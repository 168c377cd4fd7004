/*
 * Generates, stores and measures test sound, with libsndfile doing the file access. Samples stay
 * interleaved floats throughout, so a frame's channels sit side by side and sizes are frames times
 * channels. A file read back can go straight to the level measurement. A failed open raises
 * nothing: writing is skipped, and reading yields a default Sound.
 */
#include "SoundFiles.h"

#include <cmath>
#include <random>

namespace tidewell::test
{
void writeSound (const std::string& path, const Sound& sound)
{
    SF_INFO info {};
    info.channels = sound.channels;
    info.samplerate = sound.sampleRate;
    info.format = sound.format;

    if (auto* file = sf_open (path.c_str(), SFM_WRITE, &info))
    {
        // Without clipping, samples beyond +-1 could wrap round to the opposite sign in an integer
        // format.
        sf_command (file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        sf_writef_float (file, sound.samples.data(), sound.frames());
        sf_close (file);
    }
}

Sound readSound (const std::string& path)
{
    SF_INFO info {};
    Sound sound;

    if (auto* file = sf_open (path.c_str(), SFM_READ, &info))
    {
        sound.channels = info.channels;
        sound.sampleRate = info.samplerate;
        sound.format = info.format;
        sound.samples.resize (static_cast<std::size_t> (info.frames * info.channels));
        // Trims to the frames actually decoded, so a file shorter than its header says leaves no
        // trailing zeros.
        sound.samples.resize (static_cast<std::size_t> (sf_readf_float (file, sound.samples.data(), info.frames) * info.channels));
        sf_close (file);
    }

    return sound;
}

Sound steppedNoise (int channels, int sampleRate, long long frames, int format)
{
    Sound sound { channels, sampleRate, format, std::vector<float> (static_cast<std::size_t> (frames * channels)) };
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const auto section = sampleRate / 2;

    for (long long frame = 0; frame < frames; ++frame)
    {
        // Half-second sections alternate between peaks of 0.5 and 0.05, a 20 dB step: at 48000 Hz,
        // frames 0 to 23999 are loud and 24000 to 47999 quiet.
        const auto loud = (frame / section) % 2 == 0;

        for (int ch = 0; ch < channels; ++ch)
            sound.samples[static_cast<std::size_t> (frame * channels + ch)] = noise (random) * (loud ? 0.5f : 0.05f);
    }

    return sound;
}

double levelSpreadDb (const Sound& sound)
{
    const auto hop = static_cast<long long> (std::lround (sound.sampleRate * 0.1));
    const auto window = 4 * hop;
    std::vector<double> levels;

    for (long long start = 0; start + window <= sound.frames(); start += hop)
    {
        double energy = 0.0;

        for (long long frame = start; frame < start + window; ++frame)
            for (int ch = 0; ch < sound.channels; ++ch)
                energy += static_cast<double> (sound.at (frame, ch)) * static_cast<double> (sound.at (frame, ch));

        // The tiny offset keeps log10 finite: digital silence gives -300 dB, which the gate below
        // drops.
        const auto db = 10.0 * std::log10 (energy / static_cast<double> (window * sound.channels) + 1.0e-30);

        if (db >= -60.0)
            levels.push_back (db);
    }

    double mean = 0.0, variance = 0.0;

    for (const auto level : levels)
        mean += level / static_cast<double> (levels.size());

    for (const auto level : levels)
        variance += (level - mean) * (level - mean) / static_cast<double> (levels.size());

    return std::sqrt (variance);
}
} // namespace tidewell::test

/*
 * Measures the level of interleaved audio that arrives in pieces of varying length. add sums
 * squared samples into a running total and into hops of fixed length, carrying the unfinished hop
 * from call to call so that hops fall on the same frames however the audio is cut. The queries
 * read these results without changing them: a window is a run of successive hops, and the spread
 * and the gain range are worked out from window levels.
 */
#include "finishing/LevelMeter.h"

#include "finishing/LargestMagnitude.h"

#include <algorithm>
#include <cmath>

namespace tidewell::render
{
namespace
{
constexpr float minimumDb = -200.0f;
}

float toDecibels (double meanSquare) noexcept
{
    // Takes a mean square, hence 10 and not 20: 0.25 gives about -6 dB. Zero reads as -200 dB, so
    // no infinity enters the averages and differences of levels.
    return meanSquare > 0.0 ? std::max (minimumDb, static_cast<float> (10.0 * std::log10 (meanSquare))) : minimumDb;
}

LevelMeter::LevelMeter (double rate)
    : hopFrames (std::max (1, static_cast<int> (std::lround (rate * hopSeconds)))), sampleRate (rate)
{
}

void LevelMeter::add (const float* interleaved, int channels, int frames) noexcept
{
    // channels must not be 0. A frame's energy is the mean over its channels, so one signal on two
    // channels reads the same as on one.
    const auto perChannel = 1.0 / channels;
    peak = largestMagnitude (interleaved, frames * channels, peak);

    // Hop by hop, so that each run of samples sums without waiting on the hop's bookkeeping.
    for (int frame = 0; frame < frames;)
    {
        // A run ends with the block or the hop: with hops of 4800 frames and 4700 gathered, 512
        // more split into 100 and 412.
        const auto run = std::min (frames - frame, hopFrames - framesInHop);
        const auto* samples = interleaved + frame * channels;
        double even = 0.0, odd = 0.0;
        int i = 0;

        // Two sums, so that an addition need not wait for the one before; an odd last sample is
        // added afterwards.
        for (; i + 1 < run * channels; i += 2)
        {
            even += static_cast<double> (samples[i]) * static_cast<double> (samples[i]);
            odd += static_cast<double> (samples[i + 1]) * static_cast<double> (samples[i + 1]);
        }

        if (i < run * channels)
            even += static_cast<double> (samples[i]) * static_cast<double> (samples[i]);

        const auto runEnergy = (even + odd) * perChannel;
        hopEnergy += runEnergy;
        totalEnergy += runEnergy;
        framesInHop += run;
        frame += run;

        // Frames of an unfinished hop already count in the overall RMS, but in no window yet.
        if (framesInHop == hopFrames)
        {
            hopMeanSquares.push_back (hopEnergy / hopFrames);
            hopEnergy = 0.0;
            framesInHop = 0;
        }
    }

    totalFrames += frames;
}

// Squared because toDecibels expects a power.
float LevelMeter::peakDb() const noexcept { return toDecibels (static_cast<double> (peak) * static_cast<double> (peak)); }

float LevelMeter::rmsDb() const noexcept { return toDecibels (totalFrames > 0 ? totalEnergy / static_cast<double> (totalFrames) : 0.0); }

std::vector<float> LevelMeter::windowLevelsDb() const
{
    std::vector<float> levels;

    // Windows overlap, each starting one hop after the last: ten hops at four a window would give
    // seven. Too few hops for one window give none.
    for (std::size_t first = 0; first + hopsPerWindow <= hopMeanSquares.size(); ++first)
    {
        double sum = 0.0;

        for (std::size_t hop = first; hop < first + hopsPerWindow; ++hop)
            sum += hopMeanSquares[hop];

        levels.push_back (toDecibels (sum / hopsPerWindow));
    }

    return levels;
}

float LevelMeter::spreadDb() const
{
    std::vector<double> audible;

    for (const auto level : windowLevelsDb())
        if (level >= silenceFloorDb)
            audible.push_back (level);

    if (audible.size() < 2)
        return 0.0f;

    double mean = 0.0;
    for (const auto level : audible)
        mean += level;
    mean /= static_cast<double> (audible.size());

    double variance = 0.0;
    for (const auto level : audible)
        variance += (level - mean) * (level - mean);

    // Divides by the count, not the count less one: levels of -20 and -14 dB give 3 dB.
    return static_cast<float> (std::sqrt (variance / static_cast<double> (audible.size())));
}

double LevelMeter::windowCentreSeconds (int windowIndex) const noexcept
{
    // Counts in the rounded hop, so the time matches the frames actually summed.
    return (windowIndex + hopsPerWindow * 0.5) * hopFrames / sampleRate;
}

GainRange appliedGainRange (const std::vector<float>& inputWindowsDb, const std::vector<float>& outputWindowsDb)
{
    GainRange range;

    for (std::size_t i = 0; i < std::min (inputWindowsDb.size(), outputWindowsDb.size()); ++i)
    {
        // Only the input is gated: output that falls silent under audible input still counts, as a
        // large negative gain.
        if (inputWindowsDb[i] < LevelMeter::silenceFloorDb)
            continue;

        const auto gain = outputWindowsDb[i] - inputWindowsDb[i];
        range.lowestDb = range.measured ? std::min (range.lowestDb, gain) : gain;
        range.highestDb = range.measured ? std::max (range.highestDb, gain) : gain;
        range.measured = true;
    }

    return range;
}
} // namespace tidewell::render

#include "finishing/LimitingForecast.h"

#include "finishing/Decibels.h"
#include "finishing/TruePeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tidewell::render
{
namespace
{
constexpr double stepsPerSecond = 3000.0; // well inside the limiter's 20 ms release
constexpr double largestGainDb = 60.0;
constexpr int searchSteps = 60;
constexpr double segmentSeconds = 0.1;
constexpr double loudnessOffset = -0.691; // the meters' K-weighted scale

// BS.1770's weighting: a high shelf of +4 dB above about 1.7 kHz and a high-pass near 38 Hz,
// by their analogue prototypes so that they hold at every sample rate.
constexpr double shelfHz = 1681.974450955533, shelfGainDb = 3.999843853973347, shelfQ = 0.7071752369554196;
constexpr double highPassHz = 38.13547087602444, highPassQ = 0.5003270373238773;
} // namespace

LimitingForecast::LimitingForecast (int channels, double sampleRate)
    : channelCount (channels), stepFrames (std::max (1, static_cast<int> (std::lround (sampleRate / stepsPerSecond))))
{
    TruePeakLimiter::Settings settings;
    settings.sampleRate = sampleRate;
    settings.channels = channels;
    const auto reach = TruePeakLimiter::reachFor (settings);
    holdSteps = std::max (1, static_cast<int> (std::lround (static_cast<double> (reach.holdFrames) / stepFrames)));
    releasePerStep = static_cast<float> (TruePeakLimiter::releaseFactor (settings, stepFrames));
    recentPeaks.assign (static_cast<std::size_t> (holdSteps), 0.0f);

    const auto pi = std::acos (-1.0);
    auto k = std::tan (pi * shelfHz / sampleRate);
    const auto vh = gainFromDecibels (shelfGainDb), vb = std::pow (vh, 0.4996667741545416);
    auto a0 = 1.0 + k / shelfQ + k * k;
    shelf = { (vh + vb * k / shelfQ + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / shelfQ + k * k) / a0,
              2.0 * (k * k - 1.0) / a0, (1.0 - k / shelfQ + k * k) / a0 };
    k = std::tan (pi * highPassHz / sampleRate);
    a0 = 1.0 + k / highPassQ + k * k;
    highPass = { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / highPassQ + k * k) / a0 };
    recentEnergies.assign (recentPeaks.size(), 0.0f);

    for (int rung = 0; rung < rungCount; ++rung)
        rungCeilings[static_cast<std::size_t> (rung)] = static_cast<float> (gainFromDecibels (highestRungDb - rung));

    releasedGains.fill (1.0f);
    segmentSteps = static_cast<int> (std::lround (segmentSeconds * stepsPerSecond));
    blockFrames = static_cast<double> (segmentsPerBlock * segmentSteps * stepFrames);
    keptByLoudness.assign (blockBins, RungEnergies {});
}

void LimitingForecast::add (const float* interleaved, const float* framePeaks, int frames) noexcept
{
    // The filters' states in locals, so that they stay in registers over the block.
    auto shelfState = shelfStates;
    auto highPassState = highPassStates;

    for (int n = 0; n < frames;)
    {
        const auto run = std::min (frames - n, stepFrames - framesInStep);
        auto energy = stepEnergy, peak = stepPeak;

        for (int i = n; i < n + run; ++i)
        {
            for (int ch = 0; ch < channelCount; ++ch)
            {
                const auto sample = static_cast<double> (interleaved[i * channelCount + ch]);
                const auto weighted = highPass.process (highPassState[static_cast<std::size_t> (ch)], shelf.process (shelfState[static_cast<std::size_t> (ch)], sample));
                energy += static_cast<float> (weighted * weighted);
            }

            peak = std::max (peak, framePeaks[i]);
        }

        n += run;
        framesInStep += run;
        stepEnergy = energy;
        stepPeak = peak;

        if (framesInStep == stepFrames)
        {
            addStep (stepPeak, stepEnergy);
            framesInStep = 0;
            stepPeak = stepEnergy = 0.0f;
        }
    }

    shelfStates = shelfState;
    highPassStates = highPassState;
}

void LimitingForecast::addStep (float peak, float energy) noexcept
{
    recentPeaks[static_cast<std::size_t> (recentPosition)] = peak;
    recentEnergies[static_cast<std::size_t> (recentPosition)] = energy;
    recentPosition = recentPosition + 1 == static_cast<int> (recentPeaks.size()) ? 0 : recentPosition + 1;

    // The detector's peaks trail the audio and the limiter looks ahead by a peak's reach: the
    // oldest step's gain answers the loudest peak of the steps since.
    const auto held = *std::max_element (recentPeaks.begin(), recentPeaks.end());
    const auto oldestEnergy = static_cast<double> (recentEnergies[static_cast<std::size_t> (recentPosition)]);
    const auto inverseHeld = held > 0.0f ? 1.0f / held : 1.0f;
    auto& segment = segmentKept[static_cast<std::size_t> (segmentsSeen % segmentsPerBlock)];
    segmentTotal[static_cast<std::size_t> (segmentsSeen % segmentsPerBlock)] += oldestEnergy;

    for (std::size_t rung = 0; rung < rungCount; ++rung)
    {
        // TruePeakLimiter::neededGain, with the division taken once for every rung; calling it
        // here would move the forecast, and so the finished files, by the last bit.
        const auto needed = held > rungCeilings[rung] ? rungCeilings[rung] * inverseHeld : 1.0f; // silence needs nothing
        const auto released = TruePeakLimiter::released (releasedGains[rung], needed, releasePerStep);
        releasedGains[rung] = released;
        segment[rung] += static_cast<double> (released * released) * oldestEnergy;
    }

    if (++stepsInSegment == segmentSteps)
        endSegment();
}

void LimitingForecast::endSegment() noexcept
{
    stepsInSegment = 0;

    if (++segmentsSeen >= segmentsPerBlock)
    {
        const auto total = std::accumulate (segmentTotal.begin(), segmentTotal.end(), 0.0);
        const auto lufs = loudnessOffset + 10.0 * std::log10 (std::max (total, 1.0e-30) / blockFrames);

        if (lufs >= lowestBlockLufs)
        {
            const auto bin = std::min (blockBins - 1, static_cast<int> ((lufs - lowestBlockLufs) / blockBinLu));
            auto& kept = keptByLoudness[static_cast<std::size_t> (bin)];
            totalByLoudness[static_cast<std::size_t> (bin)] += total;
            ++blocksByLoudness[static_cast<std::size_t> (bin)];

            for (const auto& segment : segmentKept)
                for (std::size_t rung = 0; rung < rungCount; ++rung)
                    kept[rung] += segment[rung];
        }
    }

    // The oldest segment leaves the block; the next one starts empty in its place.
    const auto next = static_cast<std::size_t> (segmentsSeen % segmentsPerBlock);
    segmentKept[next].fill (0.0);
    segmentTotal[next] = 0.0;
}

double LimitingForecast::loudnessChangeLu (double gainDb, double ceilingDb) const noexcept
{
    const auto rungAt = std::clamp (highestRungDb - (ceilingDb - TruePeakLimiter::safetyMarginDb - gainDb), 0.0, rungCount - 1.0);
    const auto below = std::min (static_cast<int> (rungAt), rungCount - 2);
    const auto fraction = rungAt - below;
    const auto before = gatedLoudness (std::nullopt);

    if (! before)
        return 0.0;

    const auto change = [&] (int rung) { return gatedLoudness (rung).value_or (*before) - *before; };
    return std::min (0.0, (1.0 - fraction) * change (below) + fraction * change (below + 1));
}

std::optional<double> LimitingForecast::gatedLoudness (std::optional<int> rung) const noexcept
{
    // As the meters do: the mean of the blocks above the absolute gate gives the relative gate,
    // and the mean of the blocks above that is the loudness. Limiting lowers the loud blocks,
    // and with them the gate, so each rung has its own. The quiet blocks at the gate are the
    // ones the limiter leaves alone, so they are filed well enough by their level before it.
    const auto energyOf = [&] (std::size_t bin) { return rung ? keptByLoudness[bin][static_cast<std::size_t> (*rung)] : totalByLoudness[bin]; };
    const auto meanOver = [&] (std::size_t first) -> std::optional<double> {
        double energy = 0.0;
        int blocks = 0;

        for (auto bin = first; bin < blockBins; ++bin)
        {
            energy += energyOf (bin);
            blocks += blocksByLoudness[bin];
        }

        if (blocks == 0 || energy <= 0.0)
            return std::nullopt;

        return loudnessOffset + 10.0 * std::log10 (energy / (blocks * blockFrames));
    };

    const auto ungated = meanOver (0);

    if (! ungated)
        return std::nullopt;

    const auto firstKept = std::clamp (static_cast<int> (std::ceil ((*ungated + relativeGateLu - lowestBlockLufs) / blockBinLu)), 0, blockBins - 1);
    return meanOver (static_cast<std::size_t> (firstKept));
}

double LimitingForecast::gainForLoudnessChange (double wantedLu, double ceilingDb) const noexcept
{
    // Gain plus what the limiter takes rises with the gain: halve the interval around it.
    auto low = wantedLu, high = wantedLu + largestGainDb;

    for (int step = 0; step < searchSteps; ++step)
    {
        const auto middle = 0.5 * (low + high);
        (middle + loudnessChangeLu (middle, ceilingDb) < wantedLu ? low : high) = middle;
    }

    return high;
}
} // namespace tidewell::render

#include "engine/GainApplication.h"

#include "engine/ParameterSnapshot.h"

#include <algorithm>
#include <cmath>

namespace tidewell
{
namespace
{
constexpr float tiny = 1.0e-6f;
constexpr int longestLagInLatencies = 10;
constexpr float swellStartSpan = 0.8f;
constexpr float swellReturnPhase = 0.95f;
constexpr float swellReturnSpan = 0.0500000119f; // 1 - 0.95 in single precision
} // namespace

int GainApplication::lagLengthFor (float envelopeLagAmount, int latency) noexcept
{
    if (envelopeLagAmount <= tiny)
        return 1;

    const auto longest = static_cast<float> (longestLagInLatencies * latency - 1);
    return static_cast<int> (envelopeLagAmount * longest + 1.0f);
}

void GainApplication::prepare (int latency, int maximumBlockSamples)
{
    latencySamples = latency;
    envelopeLag.prepare (longestLagInLatencies * latencySamples);
    gains.assign (static_cast<std::size_t> (std::max (1, maximumBlockSamples)), 1.0f);
}

void GainApplication::beginBlock (const ParameterSnapshot& p, double beatPosition, float swellStartPoint) noexcept
{
    lagOn = p.envelopeLagAmount > tiny;
    envelopeLag.setLength (lagLengthFor (p.envelopeLagAmount, latencySamples));

    gainFloor = p.gainFloor;
    boostAmount = p.boostAmount;

    swellOn = p.useBpm;
    beatPhase = static_cast<float> (std::abs (beatPosition - std::floor (beatPosition)));
    beatSmoothstep = (3.0f - 2.0f * beatPhase) * beatPhase * beatPhase;
    swellStart = swellStartSpan * swellStartPoint;
    swellStrength = p.swellStrengthValue;

    dePumpOn = p.dePumpThreshold > tiny;
    dePumpLevel = p.dePumpThreshold * p.dePumpThreshold;
    dePumpFloor = p.dePumpFloor;
}

void GainApplication::applySwell (float* g, int numSamples) const noexcept
{
    if (! swellOn)
        return;

    const auto ss = swellStrength;

    // From the start point on, the gain follows the beat's smoothstep toward unity by up to ss...
    if (beatPhase < swellReturnPhase && beatPhase > swellStart)
    {
        for (int i = 0; i < numSamples; ++i)
            g[i] = (beatSmoothstep - swellStart) * ((1.0f - ss) * g[i] + ss - g[i]) / (1.0f - swellStart) + g[i];
    }
    // ...and returns in the last 5 % of the beat.
    else if (beatPhase >= swellReturnPhase)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto a = (1.0f - ss) * g[i] + ss;
            g[i] = (g[i] - a) * (beatSmoothstep - swellReturnPhase) / swellReturnSpan + a;
        }
    }
}

float GainApplication::process (int channel, float gainState, const float* dry, float* wet, int numSamples) noexcept
{
    numSamples = std::min (numSamples, static_cast<int> (gains.size()));

    if (numSamples <= 0)
        return 1.0f;

    auto* g = gains.data();

    if (lagOn)
    {
        envelopeLag.pushBlock (channel, gainState, g, numSamples);
    }
    else
    {
        // Without lag the cut and boost ranges scale the depth of the gain.
        const auto x = gainState;
        const auto scaled = x <= 1.0f ? (1.0f - x) * gainFloor + x : (x - 1.0f) * boostAmount + 1.0f;
        envelopeLag.store (channel, scaled);
        std::fill (g, g + numSamples, scaled);
    }

    applySwell (g, numSamples);

    if (dePumpOn)
    {
        // Quiet samples keep only part of the processing: r at silence, all of it at the level.
        const auto r = dePumpFloor;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = dry[i];
            auto y = g[i] * x;
            auto amount = 1.0f;

            if (y < 0.0f && std::abs (y) < dePumpLevel)
                amount = (1.0f - r) * y / -dePumpLevel + r;
            else if (y > 0.0f && std::abs (y) < dePumpLevel)
                amount = (1.0f - r) * y / dePumpLevel + r;

            y = y * amount + (1.0f - amount) * x;
            wet[i] = y < -1.0f ? -1.0f : std::min (y, 1.0f);
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto y = g[i] * dry[i];
            wet[i] = y < -1.0f ? -1.0f : std::min (y, 1.0f);
        }
    }

    return g[numSamples - 1];
}
} // namespace tidewell

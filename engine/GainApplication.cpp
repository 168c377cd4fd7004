#include "engine/GainApplication.h"

#include "engine/BlockRamp.h"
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
    lagInput.assign (gains.size(), 1.0f);
}

void GainApplication::beginBlock (const ParameterSnapshot& p, double beatPosition, double quarterNotesPerSample, float swellStartPoint) noexcept
{
    lagOn = p.envelopeLagAmount > tiny;
    envelopeLag.setLength (lagLengthFor (p.envelopeLagAmount, latencySamples));

    gainFloor = p.gainFloor;
    boostAmount = p.boostAmount;

    swellOn = p.useBpm;
    beatPhase = std::abs (beatPosition - std::floor (beatPosition));
    beatPhasePerSample = std::isfinite (quarterNotesPerSample) ? quarterNotesPerSample - std::trunc (quarterNotesPerSample) : 0.0;
    swellStart = swellStartSpan * swellStartPoint;
    swellStrength = p.swellStrengthValue;
    swellAmountOnReturn = swellRiseAt (swellReturnPhase);

    dePumpOn = p.dePumpThreshold > tiny;
    dePumpLevel = p.dePumpThreshold * p.dePumpThreshold;
    dePumpFloor = p.dePumpFloor;
}

float GainApplication::swellRiseAt (float phase) const noexcept
{
    // From the start point on, the swell follows the beat's smoothstep. It never pulls away
    // from unity: it begins where the smoothstep reaches the start point, from nothing.
    const auto smoothstep = (3.0f - 2.0f * phase) * phase * phase;
    return std::max (0.0f, (smoothstep - swellStart) / (1.0f - swellStart));
}

float GainApplication::swellAmountAt (float phase) const noexcept
{
    // The return runs straight from where the swell stands at 95 % of the beat back to none
    // at the beat, so the gain meets the next beat's unswelled value without a jump.
    if (phase >= swellReturnPhase)
        return swellAmountOnReturn * (1.0f - (phase - swellReturnPhase) / swellReturnSpan);

    return swellRiseAt (phase);
}

void GainApplication::applySwell (float* g, int numSamples) const noexcept
{
    if (! swellOn)
        return;

    const auto ss = swellStrength;
    auto phase = beatPhase;

    for (int i = 0; i < numSamples; ++i)
    {
        // Drawn toward unity by up to ss.
        g[i] = swellAmountAt (static_cast<float> (phase)) * ((1.0f - ss) * g[i] + ss - g[i]) + g[i];
        // The beat may also move back a little while a host's disagreement is absorbed.
        phase += beatPhasePerSample;
        phase = phase >= 1.0 ? phase - 1.0 : (phase < 0.0 ? phase + 1.0 : phase);
    }
}

float GainApplication::process (int channel, float gainState, const float* dry, float* wet, int numSamples) noexcept
{
    numSamples = std::min (numSamples, static_cast<int> (gains.size()));

    if (numSamples <= 0)
        return 1.0f;

    auto* g = gains.data();
    const auto previous = envelopeLag.newest (channel);

    if (lagOn)
    {
        ramp::fill (lagInput.data(), numSamples, previous, gainState);
        envelopeLag.push (channel, lagInput.data(), g, numSamples);
    }
    else
    {
        // Without lag the cut and boost ranges scale the depth of the gain.
        const auto x = gainState;
        const auto scaled = x <= 1.0f ? (1.0f - x) * gainFloor + x : (x - 1.0f) * boostAmount + 1.0f;
        ramp::fill (g, numSamples, previous, scaled);
        envelopeLag.store (channel, scaled);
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

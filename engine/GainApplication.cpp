#include "engine/GainApplication.h"

#include "engine/BlockRamp.h"
#include "engine/ParameterSnapshot.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    swellAmounts.assign (gains.size(), 0.0f);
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
    // Where the rise stands at the return phase: the shape's rise alone (a return phase
    // never reached), taken at that phase.
    auto onReturn = swellReturnPhase;
    kernels->swellAmounts (&onReturn, 1, { swellStart, std::numeric_limits<float>::infinity(), swellReturnSpan, 0.0f });
    swellAmountOnReturn = onReturn;
    swellAmountsReady = 0;
    swellPhase = beatPhase;

    dePumpOn = p.dePumpThreshold > tiny;
    dePumpLevel = p.dePumpThreshold * p.dePumpThreshold;
    dePumpFloor = p.dePumpFloor;
}

const float* GainApplication::swellAmountsFor (int numSamples) noexcept
{
    auto* amounts = swellAmounts.data();
    const auto from = swellAmountsReady;

    // The beat's phase sample by sample: the one part that runs in sequence.
    for (int i = from; i < numSamples; ++i)
    {
        amounts[i] = static_cast<float> (swellPhase);
        // The beat may also move back a little while a host's disagreement is absorbed.
        swellPhase += beatPhasePerSample;
        swellPhase = swellPhase >= 1.0 ? swellPhase - 1.0 : (swellPhase < 0.0 ? swellPhase + 1.0 : swellPhase);
    }

    // How far the swell has drawn the gain toward unity at each, in vectors. It never pulls
    // away from unity, and meets the next beat's unswelled gain without a jump.
    if (numSamples > from)
        kernels->swellAmounts (amounts + from, numSamples - from, { swellStart, swellReturnPhase, swellReturnSpan, swellAmountOnReturn });

    swellAmountsReady = std::max (from, numSamples);
    return amounts;
}

void GainApplication::applySwell (float* g, int numSamples) noexcept
{
    if (! swellOn)
        return;

    const auto ss = swellStrength;
    const auto* amounts = swellAmountsFor (numSamples);

    // Drawn toward unity by up to ss.
    for (int i = 0; i < numSamples; ++i)
        g[i] = amounts[i] * ((1.0f - ss) * g[i] + ss - g[i]) + g[i];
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
        // Quiet samples keep only part of the processing: the floor at silence, all of it at the level.
        kernels->applyWithDePump (g, dry, wet, numSamples, dePumpLevel, dePumpFloor);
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

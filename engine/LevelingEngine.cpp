#include "engine/LevelingEngine.h"

#include "engine/BlockRamp.h"
#include "engine/FiniteSample.h"

#include <algorithm>
#include <cmath>

namespace tidewell
{
namespace
{
constexpr double fallbackSampleRateHz = 48000.0;
constexpr float onsetSpacingMs = 20.0f;

/** Non-finite input would stay stuck in filters, peaks and gains: it is taken as silence. */
void replaceNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = isFiniteSample (samples[i]) ? samples[i] : 0.0f;
}
} // namespace

LevelingEngine::LevelingEngine() = default;

int LevelingEngine::latencySamplesFor (double sampleRateHz) noexcept
{
    return SignalRouting::latencySamplesFor (sampleRateHz) + EngineBlockQueue::blockSamplesFor (sampleRateHz);
}

void LevelingEngine::prepare (double sampleRateHz, const void* impulseResponseWav, size_t impulseResponseBytes)
{
    sampleRate = sampleRateHz > 0.0 && std::isfinite (sampleRateHz) ? sampleRateHz : fallbackSampleRateHz;
    const auto blockSamples = EngineBlockQueue::blockSamplesFor (sampleRate);

    for (auto* buffer : { &dryBuffer, &detectorBuffer, &wetBuffer, &deltaBuffer, &referenceBuffer })
        buffer->setSize (numChannels, blockSamples, false, true, true);

    detectorChain.prepare (sampleRate, blockSamples, impulseResponseWav, impulseResponseBytes);
    routing.prepare (sampleRate, blockSamples);
    gainApplication.prepare (routing.getLatencySamples(), blockSamples);
    swellBeat.prepare (sampleRate);
    bypassFade.prepare (sampleRate, blockSamples);
    transientFeed.prepare();
    engineBlocks.prepare (numChannels, blockSamples);
    beatClock.reset();

    const auto sampleRateInt = static_cast<int> (sampleRate);
    transientDetector = TransientDetector (sampleRateInt, transientFrameSamples, transientHopSamples);
    transientDetector.k = transientSensitivity;
    transientDetector.minOnsetSpacing = static_cast<int> (static_cast<float> (sampleRateInt) * onsetSpacingMs / 1000.0f);

    prepared = true;
}

void LevelingEngine::process (juce::AudioBuffer<float>& buffer, const EngineParameters& parameters, const HostPosition& position) noexcept
{
    struct Fixed final : ParameterSource
    {
        explicit Fixed (const EngineParameters& p) : values (p) {}
        EngineParameters read() const noexcept override { return values; }
        const EngineParameters& values;
    };

    process (buffer, Fixed { parameters }, position);
}

void LevelingEngine::process (juce::AudioBuffer<float>& buffer, const ParameterSource& parameters, const HostPosition& position) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    if (! prepared || buffer.getNumChannels() < numChannels || numSamples <= 0)
        return;

    float* const io[] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };

    for (auto* channel : io)
        replaceNonFinite (channel, numSamples);

    const auto blockSamples = engineBlocks.getBlockSamples();

    for (int offset = 0; offset < numSamples;)
    {
        if (engineBlocks.isAtBlockStart())
            gatheredBlockBeat = beatClock.startBlock (position, offset, blockSamples);

        offset += engineBlocks.exchange (io, offset, numSamples - offset);

        if (engineBlocks.isFull())
        {
            const juce::ScopedNoDenormals noDenormals;
            processBlock (engineBlocks.getBlock(), blockSamples, parameters.read(), gatheredBlockBeat);
            engineBlocks.beginNextBlock();
        }
    }
}

void LevelingEngine::processBlock (float* const* io, int n, const EngineParameters& parameters, BlockBeat beat) noexcept
{
    using Vectors = juce::FloatVectorOperations;
    const auto beatPosition = beat.position;

    float* const detector[] = { detectorBuffer.getWritePointer (0), detectorBuffer.getWritePointer (1) };
    float* const reference[] = { referenceBuffer.getWritePointer (0), referenceBuffer.getWritePointer (1) };
    float* const dry[] = { dryBuffer.getWritePointer (0), dryBuffer.getWritePointer (1) };
    float* const delta[] = { deltaBuffer.getWritePointer (0), deltaBuffer.getWritePointer (1) };
    float* const wet[] = { wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1) };

    routing.process (io, detector, reference, n);
    snapshot.refresh (parameters);

    // Bypassed, the input leaves delayed by the latency, so the host's alignment holds; the
    // engine stands still and resumes where it stopped.
    bypassed = bypassFade.beginBlock (snapshot.bypass, io, numChannels, n);

    if (bypassed)
        return;

    for (int ch = 0; ch < numChannels; ++ch)
        Vectors::copy (delta[ch], io[ch], n);

    displayFeed.inputRms.store (OutputStage::pooledRms (io, n));
    silenceGate.measure (io, numChannels, n);

    // "input" reaches the audio one block late: the gain comes from the previous processed
    // block's value. A change ramps across the block from the gain the previous block ended on.
    const auto inputGain = mapping::decibelKnobGain (inputValueOfLastBlock);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        ramp::multiply (io[ch], n, appliedInputGain, inputGain);
        ramp::multiply (reference[ch], n, appliedInputGain, inputGain);
        Vectors::copy (dry[ch], io[ch], n);
    }

    appliedInputGain = inputGain;
    inputValueOfLastBlock = snapshot.inputValue;

    transientDetector.multiplier = snapshot.transientMultiplier;
    routing.updateDelays (snapshot.lagAmount, snapshot.envelopeLagAmount);
    detectorChain.updateCoefficients (snapshot.lowPassValue, snapshot.highPassValue);

    const auto blockLength = static_cast<std::size_t> (n);
    detectorChain.process ({ detector, numChannels, blockLength }, { reference, numChannels, blockLength }, snapshot.targetFactor);

    // The windows see the transient flag of the previous block's analysis.
    const auto transientBefore = transientDetector.transientActive;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        windows.process (ch, detector[ch], reference[ch], n, beatPosition, snapshot.thresholdResolution, snapshot, transientBefore);
        Vectors::negate (delta[ch], delta[ch], n);
    }

    transientFeed.process (reference[0], reference[1], n, transientDetector);
    displayFeed.transientFlux.store (transientDetector.flux, DisplayFeed::relaxed);
    displayFeed.transientThreshold.store (transientDetector.adaptiveThreshold, DisplayFeed::relaxed);
    displayFeed.transientActive.store (transientDetector.transientActive, DisplayFeed::relaxed);

    const auto swellSpan = swellBeat.follow (beatPosition, beat.quarterNotesPerSample, n);
    gainApplication.beginBlock (snapshot, swellSpan.start, swellSpan.perSample, snapshot.swellStartPoint);
    auto lastGain = 1.0f;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto& window = windows.get (ch);
        gainComputer.computeGain (ch, window.peakDetector, window.peakReference, window.level, snapshot, auditionLatched, transientDetector.transientActive);
        lastGain = gainApplication.process (ch, gainComputer.get (ch).gainState, dry[ch], wet[ch], n);
    }

    // The linked gains are where the next block's gain computer starts from.
    gainComputer.linkChannels (snapshot.stereoLinkAmount);

    displayFeed.appliedGain.store (lastGain, DisplayFeed::relaxed);
    publishGainValues();

    const OutputSources sources { wet, dry, delta, reference, detector };

    const auto mix = OutputStage::mixFactorsFor (snapshot);

    if (OutputStage::process (io, n, sources, snapshot, appliedMix.value_or (mix), silenceGate, displayFeed))
        auditionLatched = snapshot.auditionListen;

    appliedMix = mix;
    bypassFade.endBlock (io, numChannels, n);
}

void LevelingEngine::publishGainValues() noexcept
{
    displayFeed.effectiveThreshold.store (gainComputer.getEffectiveThreshold(), DisplayFeed::relaxed);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto index = static_cast<std::size_t> (ch);
        displayFeed.levelDifference[index].store (gainComputer.getLevelDifference (ch), DisplayFeed::relaxed);
        displayFeed.attackActive[index].store (gainComputer.get (ch).attackActive, DisplayFeed::relaxed);
    }
}
} // namespace tidewell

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
    const auto longestBlock = EngineBlockQueue::longestBlockSamplesFor (sampleRate);

    for (auto* buffer : { &dryBuffer, &detectorBuffer, &wetBuffer, &deltaBuffer, &referenceBuffer, &peakDetectorBuffer, &peakReferenceBuffer })
        buffer->setSize (numChannels, longestBlock, false, true, true);

    // Where the grid's blocks differ in length, the queue holds each sample for the longest
    // block, and the audible path's own delay is that much shorter: the latency stays the
    // look-ahead plus the rounded block.
    detectorChain.prepare (sampleRate, longestBlock, impulseResponseWav, impulseResponseBytes);
    routing.prepare (sampleRate, longestBlock, longestBlock - blockSamples);
    gainApplication.prepare (routing.getLatencySamples(), longestBlock);
    swellBeat.prepare (sampleRate);
    bypassFade.prepare (sampleRate, longestBlock);
    resumeFade.prepare (sampleRate);
    transientFeed.prepare (sampleRate);
    windows.prepare (sampleRate);
    instantReader.prepare (sampleRate, 2 * numChannels, longestBlock);
    engineBlocks.prepare (numChannels, sampleRate);
    beatClock.reset();

    const auto sampleRateInt = static_cast<int> (sampleRate);
    transientDetector = TransientDetector (sampleRateInt, transientFeed.getFrameSamples(), transientFeed.getHopSamples(), transientFeed.getNumBins());
    transientDetector.k = transientSensitivity;
    transientDetector.minOnsetSpacing = static_cast<int> (static_cast<float> (sampleRateInt) * onsetSpacingMs / 1000.0f);

    prepared = true;
}

void LevelingEngine::process (juce::AudioBuffer<float>& buffer, const EngineParameters& parameters, const HostPosition& position) noexcept
{
    struct Fixed final : ParameterSource
    {
        // Holds only a reference, which is enough: the temporary below and the caller's values
        // both outlive the inner process call.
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

    // The host names the time of the output; the input the engine holds is a latency later.
    const auto input = position.laterBy (getLatencySamples());

    if (input.hasTimeline && input.timelineSamples != engineBlocks.getNextSamplePosition())
        moveGrid (input.timelineSamples, parameters);

    for (int offset = 0; offset < numSamples;)
    {
        if (engineBlocks.isAtBlockStart())
            gatheredBlockBeat = beatClock.startBlock (input, offset, engineBlocks.getBlockSamples());

        offset += engineBlocks.exchange (io, offset, numSamples - offset);

        if (engineBlocks.isFull())
            runGatheredBlock (parameters);
    }

    resumeFade.process (io, numChannels, numSamples);
}

void LevelingEngine::moveGrid (std::int64_t timelineSamples, const ParameterSource& parameters) noexcept
{
    // A start, a locate or a loop: the block under way ends where the host moved, and the
    // blocks from there on start on the grid again (the first one shorter, up to the grid).
    if (! engineBlocks.isAtBlockStart())
    {
        engineBlocks.endBlockEarly();
        beatClock.endBlockEarly (engineBlocks.getBlockSamples());
        runGatheredBlock (parameters);
    }

    // Once the input has been digital silence for the whole latency, nothing of the sound
    // before is left to hear: the stretch the host plays from here is heard as on a first
    // start, whatever was played before (a second bounce, a loop pass after silence).
    if (silentInputSamples >= getLatencySamples())
        startAfresh();

    // The beat goes on from the shorter block: a host that moves the timeline by a sample
    // (its time taken at first from a rounded beat) has not moved the beat.
    engineBlocks.moveTo (timelineSamples);
}

void LevelingEngine::startAfresh() noexcept
{
    // Every stage as prepare left it; the grid, the queue's silence on its way out and a
    // re-activation fade carry on.
    snapshot = {};
    routing.reset();
    detectorChain.reset();
    windows = {};
    windows.prepare (sampleRate);
    instantReader.reset();
    transientFeed.reset();
    transientDetector.reset();
    gainComputer = {};
    swellBeat.reset();
    gainApplication.reset();
    silenceGate = {};
    bypassFade.reset();
    beatClock.reset();

    bypassed = false;
    auditionLatched = true;
    heardOnlySilence = true;
    appliedInputGain = 1.0f;
    inputValueOfLastBlock = ParameterSnapshot {}.inputValue;
    appliedMix.reset();
}

void LevelingEngine::runGatheredBlock (const ParameterSource& parameters) noexcept
{
    auto* const* block = engineBlocks.getBlock();
    const auto n = engineBlocks.getBlockSamples();

    // Digital silence before anything else was heard leaves no trace, so that the music
    // sounds the same however much silence the host ran through the plug-in before it (a
    // stopped transport, a pre-roll). Silence comes out as silence either way.
    const auto silent = isSilent (block, n);
    silentInputSamples = silent ? silentInputSamples + n : 0;

    if (heardOnlySilence && silent)
    {
        beatClock.reset();
    }
    else
    {
        heardOnlySilence = false;
        const juce::ScopedNoDenormals noDenormals;
        // The side copies of the block start as late against their 48 kHz instant as the block
        // does, and later by as much as their delay falls short of its length at 48 kHz.
        windows.setBlockStartLateSamples (engineBlocks.getBlockStartLateSamples() + routing.getDetectorDelayShortfallSamples());
        processBlock (block, n, engineBlocks.getBlockStart(), parameters.read(), gatheredBlockBeat);
    }

    engineBlocks.beginNextBlock();
}

bool LevelingEngine::isSilent (const float* const* block, int numSamples) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        if (! std::all_of (block[ch], block[ch] + numSamples, [] (float x) { return x == 0.0f; }))
            return false;

    return true;
}

void LevelingEngine::processBlock (float* const* io, int n, std::int64_t timelineStart, const EngineParameters& parameters, BlockBeat beat) noexcept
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
    detectorChain.alignTo (timelineStart);
    detectorChain.process ({ detector, numChannels, blockLength }, { reference, numChannels, blockLength }, snapshot.targetFactor);

    // The windows see the transient flag of the previous block's analysis.
    const auto transientBefore = transientDetector.transientActive;

    // The side signals lag the input timeline by the detector delay.
    const auto sidePosition = timelineStart - routing.getDetectorDelaySamples();

    const auto readsInstants = instantReader.isActive();

    if (readsInstants)
    {
        // The four streams' instants at once; the previous block's last ones join its windows.
        const float* const streams[] = { detector[0], detector[1], reference[0], reference[1] };
        float* const kept[] = { peakDetectorBuffer.getWritePointer (0), peakDetectorBuffer.getWritePointer (1),
                                peakReferenceBuffer.getWritePointer (0), peakReferenceBuffer.getWritePointer (1) };
        float late[ReferenceInstantReader::maximumStreams] {};
        instantReader.process (streams, kept, late, n, sidePosition);

        for (int ch = 0; ch < numChannels; ++ch)
            windows.holdLatePeaks (ch, late[ch], late[numChannels + ch]);
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* peakDetector = detector[ch];
        const float* peakReference = reference[ch];

        if (readsInstants || DetectionWindows::keepReferenceInstants (detector[ch], peakDetectorBuffer.getWritePointer (ch), n, sidePosition, sampleRate))
        {
            if (! readsInstants)
                DetectionWindows::keepReferenceInstants (reference[ch], peakReferenceBuffer.getWritePointer (ch), n, sidePosition, sampleRate);

            peakDetector = peakDetectorBuffer.getReadPointer (ch);
            peakReference = peakReferenceBuffer.getReadPointer (ch);
        }

        windows.process (ch, detector[ch], peakDetector, peakReference, n, beatPosition, snapshot.thresholdResolution, snapshot, transientBefore);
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
    // Relaxed stores keep each value whole but set no order among them, so a reader may pair
    // values from two blocks.
    displayFeed.effectiveThreshold.store (gainComputer.getEffectiveThreshold(), DisplayFeed::relaxed);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto index = static_cast<std::size_t> (ch);
        displayFeed.levelDifference[index].store (gainComputer.getLevelDifference (ch), DisplayFeed::relaxed);
        displayFeed.attackActive[index].store (gainComputer.get (ch).attackActive, DisplayFeed::relaxed);
    }
}
} // namespace tidewell

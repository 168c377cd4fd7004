#pragma once

#include "engine/BeatTracker.h"
#include "engine/BlockBeatClock.h"
#include "engine/BypassFade.h"
#include "engine/DetectionWindows.h"
#include "engine/DetectorChain.h"
#include "engine/DisplayFeed.h"
#include "engine/EngineBlockQueue.h"
#include "engine/EngineParameters.h"
#include "engine/GainApplication.h"
#include "engine/GainComputer.h"
#include "engine/OutputStage.h"
#include "engine/ParameterSnapshot.h"
#include "engine/RealtimeAttributes.h"
#include "engine/ReferenceInstantReader.h"
#include "engine/ResumeFade.h"
#include "engine/SignalRouting.h"
#include "engine/TransientDetector.h"
#include "engine/TransientFeed.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>

namespace tidewell
{
/** The leveling engine: owns every stage and runs a block through them in signal order.
    prepare allocates everything; process allocates nothing, takes no lock and accepts any
    block length. Every stage runs on engine blocks of one length of time, gathered from the
    host's blocks whatever their lengths and placed on the host's timeline when it gives one,
    so the sound never depends on the host's buffer size or on what it ran before; the audio
    leaves one engine block later, on top of the look-ahead. A start, locate or loop after
    the sound has died away begins as the first start did, so a second bounce of the same
    stretch sounds as the first. */
class LevelingEngine
{
public:
    static constexpr int numChannels = 2;

    LevelingEngine();

    /** impulseResponseWav: the carrier as WAV bytes; null or 0 bytes leaves it out. */
    void prepare (double sampleRateHz, const void* impulseResponseWav, size_t impulseResponseBytes);

    bool isPrepared() const noexcept { return prepared; }
    /** The look-ahead plus the engine block: how late the audio leaves. */
    static int latencySamplesFor (double sampleRateHz) noexcept;
    int getLatencySamples() const noexcept { return routing.getAudioDelaySamples() + engineBlocks.getDelaySamples(); }
    /** The length of the engine block being gathered. */
    int getEngineBlockSamples() const noexcept { return engineBlocks.getBlockSamples(); }
    double getSampleRate() const noexcept { return sampleRate; }

    /** After a prepare that follows the host's deactivation: the output, silent for the
        latency as after every prepare, then fades in instead of stepping up to full level. */
    void fadeInAfterRestart() noexcept { resumeFade.start (getLatencySamples()); }

    /** Processes channels 0 and 1 in place. Before prepare, or with fewer than two channels,
        the audio passes through untouched. The parameters take effect from the next engine
        block that fills up; position is where the host block starts, as hosts that
        compensate latency name it: the time of its output. While the host's transport plays,
        engine blocks start on a grid of its timeline. */
    void process (juce::AudioBuffer<float>& buffer, const ParameterSource& parameters, const HostPosition& position) noexcept TIDEWELL_NONBLOCKING;

    /** The same with values that hold for the whole host block. */
    void process (juce::AudioBuffer<float>& buffer, const EngineParameters& parameters, const HostPosition& position) noexcept TIDEWELL_NONBLOCKING;

    const DisplayFeed& getDisplayFeed() const noexcept { return displayFeed; }

    // Stage state, for tests and diagnostics.
    const ParameterSnapshot& getSnapshot() const noexcept { return snapshot; }
    const SignalRouting& getRouting() const noexcept { return routing; }
    const DetectionWindows& getWindows() const noexcept { return windows; }
    const GainComputer& getGainComputer() const noexcept { return gainComputer; }
    const GainApplication& getGainApplication() const noexcept { return gainApplication; }
    const TransientDetector& getTransientDetector() const noexcept { return transientDetector; }
    const TransientFeed& getTransientFeed() const noexcept { return transientFeed; }
    int getImpulseResponseLength() const { return detectorChain.getImpulseResponseLength(); }
    bool isBypassed() const noexcept { return bypassed; }

private:
    static constexpr float transientSensitivity = 2.4f; // standard deviations

    void moveGrid (std::int64_t timelineSamples, const ParameterSource& parameters) noexcept;
    void startAfresh() noexcept;
    void runGatheredBlock (const ParameterSource& parameters) noexcept;
    static bool isSilent (const float* const* block, int numSamples) noexcept;
    void processBlock (float* const* io, int numSamples, std::int64_t timelineStart, const EngineParameters& parameters, BlockBeat beat) noexcept;
    void publishGainValues() noexcept;

    ParameterSnapshot snapshot;
    SignalRouting routing;
    DetectorChain detectorChain;
    DetectionWindows windows;
    ReferenceInstantReader instantReader; // the held peaks' 48 kHz instants between samples
    TransientFeed transientFeed;
    TransientDetector transientDetector { 0, TransientFeed::referenceFrameSamples, TransientFeed::referenceHopSamples };
    GainComputer gainComputer;
    BeatTracker swellBeat;
    GainApplication gainApplication;
    SilenceGate silenceGate;
    DisplayFeed displayFeed;
    BypassFade bypassFade;
    ResumeFade resumeFade;
    EngineBlockQueue engineBlocks;
    BlockBeatClock beatClock;
    BlockBeat gatheredBlockBeat; // where the engine block being gathered starts

    juce::AudioBuffer<float> dryBuffer, detectorBuffer, wetBuffer, deltaBuffer, referenceBuffer;
    juce::AudioBuffer<float> peakDetectorBuffer, peakReferenceBuffer; // the samples the held peaks are read on

    double sampleRate = 48000.0;
    bool prepared = false;
    bool bypassed = false; // the whole block, not fading
    bool auditionLatched = true;
    bool heardOnlySilence = true; // since the engine started afresh: nothing but zeros has come in
    std::int64_t silentInputSamples = 0; // how long the input has been digital silence, in whole engine blocks

    // What the previous block ended on, so that a changed knob ramps instead of stepping.
    float appliedInputGain = 1.0f; // linear; the first block's input gain is unity
    float inputValueOfLastBlock = ParameterSnapshot {}.inputValue; // the input knob, which acts one block late
    std::optional<MixFactors> appliedMix;
};
} // namespace tidewell

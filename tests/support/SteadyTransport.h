#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tidewell::test
{
/** A host transport playing at a steady tempo from the start, for tests and benchmarks
    that drive the processor as a host would. */
struct SteadyTransport final : public juce::AudioPlayHead
{
    explicit SteadyTransport (double tempoBpm = 120.0) : bpm (tempoBpm) {}

    /** Plays the first input sample at bar one, as a host that compensates the plug-in's
        latency names it: the block's output, latencySamples before bar one. */
    SteadyTransport (double tempoBpm, int latencySamples, double sampleRate) : bpm (tempoBpm)
    {
        advance (-latencySamples, sampleRate);
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (samples);
        info.setPpqPosition (quarterNotes);
        info.setBpm (bpm);
        info.setIsPlaying (true);
        return info;
    }

    /** Moves the play position on by a block. */
    void advance (int samplesInBlock, double sampleRate) noexcept
    {
        quarterNotes += samplesInBlock * bpm / (60.0 * sampleRate);
        samples += samplesInBlock;
    }

    // Every host gives the time in samples, and the framework's VST3 hosting insists on it.
    juce::int64 samples = 0;
    double quarterNotes = 0.0;
    double bpm;
};
} // namespace tidewell::test

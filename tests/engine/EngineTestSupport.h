#pragma once

#include "engine/ParameterSnapshot.h"
#include "tests/support/Decibels.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace tidewell::test
{
/** A mono 32-bit float WAV file in memory, as the engine receives its impulse response. */
inline juce::MemoryBlock makeWav (const std::vector<float>& samples, double sampleRateHz)
{
    juce::MemoryBlock block;
    juce::AudioBuffer<float> buffer (1, static_cast<int> (samples.size()));

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, samples[static_cast<size_t> (i)]);

    {
        // 32 bits per sample is written as IEEE float; the writer owns the stream.
        juce::WavAudioFormat wav;
        const std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (block, false), sampleRateHz, 1, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    return block;
}

/** A snapshot with the settings most stage tests start from: unity target, no threshold,
    knee or transient emphasis, full cut and boost range, Fraction mode. */
inline ParameterSnapshot neutralSnapshot()
{
    ParameterSnapshot p;
    EngineParameters e;
    e.level = 0.5f;
    e.threshold = 0.0f;
    e.softKnee = 0.0f;
    e.transEmph = 0.0f;
    e.minGain = 1.0f;
    e.maxGain = 1.0f;
    e.envelopeLag = 0.0f;
    e.useBpm = false;
    p.refresh (e);
    return p;
}
} // namespace tidewell::test

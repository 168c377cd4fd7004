#pragma once

#include "plugin/TidewellAudioProcessor.h"
#include "support/SteadyTransport.h"

#include <gtest/gtest.h>

#include <vector>

namespace tidewell::test
{
inline void setParameter (TidewellAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (value);
}

/** Prepares as a host does: the rate and block size first, then prepareToPlay. */
inline void prepare (TidewellAudioProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

/** Runs a stereo signal through the processor in blocks whose lengths cycle through the
    list, moving the transport (if any) on after each block. */
inline juce::AudioBuffer<float> run (TidewellAudioProcessor& processor,
                                     const juce::AudioBuffer<float>& input,
                                     const std::vector<int>& blockLengths,
                                     SteadyTransport* transport = nullptr)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    int start = 0;
    processor.setPlayHead (transport);

    for (size_t k = 0; start < output.getNumSamples(); ++k)
    {
        const auto length = std::min (blockLengths[k % blockLengths.size()], output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, length);
        processor.processBlock (block, midi);
        start += length;

        if (transport != nullptr)
            transport->advance (length, processor.getSampleRate());
    }

    return output;
}
} // namespace tidewell::test

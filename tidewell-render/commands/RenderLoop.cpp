/*
 * Pulls audio from a reader, runs it through a two-channel plug-in block by block, then writes and
 * measures the result. streamThroughLatency drives the work through two callbacks that share one
 * block buffer: process fills it and lets the plug-in work in place, emit takes finished frames
 * out of it. A block therefore has to be emitted before the next one is processed. The helpers
 * convert between the files' interleaved frames and the plug-in's separate channels, and expect
 * one or two channels on the file side.
 */
#include "tidewell-render/commands/RenderLoop.h"

#include "hosting/RenderTransport.h"
#include "tidewell-render/commands/LatencyStream.h"
#include "tidewell-render/files/SoundFileReader.h"
#include "tidewell-render/files/SoundFileWriter.h"
#include "tidewell-render/presentation/ProgressBar.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tidewell::render
{
namespace
{
constexpr int pluginChannels = 2;

/** Spreads interleaved mono or stereo frames over the plug-in's two channels, zero past `frames`. */
void deinterleave (const float* interleaved, int channels, int frames, juce::AudioBuffer<float>& block)
{
    // A short block would otherwise keep samples of the previous one behind its last frame.
    block.clear();

    for (int ch = 0; ch < pluginChannels; ++ch)
    {
        auto* destination = block.getWritePointer (ch);
        // A mono file feeds both sides from its one sample; in a stereo file the right sample of
        // frame 3 is at 3 * 2 + 1 = 7.
        const auto source = channels == 1 ? 0 : ch;

        for (int i = 0; i < frames; ++i)
            destination[i] = interleaved[i * channels + source];
    }
}

/** Interleaves `frames` frames from `first` on; a mono output takes the mean of the two channels. */
void interleave (const juce::AudioBuffer<float>& block, int first, int frames, int channels, float* interleaved)
{
    const auto* left = block.getReadPointer (0, first);
    const auto* right = block.getReadPointer (1, first);

    for (int i = 0; i < frames; ++i)
    {
        if (channels == 1)
        {
            interleaved[i] = 0.5f * (left[i] + right[i]);
        }
        else
        {
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = right[i];
        }
    }
}
} // namespace

RenderMeasurements renderStream (SoundFileReader& reader, SoundFileWriter& writer, int outputChannels,
                                 juce::AudioPluginInstance& plugin, RenderTransport& playHead,
                                 int blockSize, ProgressBar& progress, const RenderObservers& observers)
{
    const auto sampleRate = reader.sampleRate();
    plugin.setPlayHead (&playHead);
    plugin.prepareToPlay (sampleRate, blockSize);
    // Asked for after prepareToPlay, since a plug-in may settle its latency only once it knows the
    // rate and block size.
    const auto latency = static_cast<std::int64_t> (std::max (0, plugin.getLatencySamples()));

    // Speed counts reading, processing and writing, not loading and preparing the plug-in.
    const auto started = std::chrono::steady_clock::now();

    std::vector<float> inputFrames (static_cast<std::size_t> (blockSize * reader.channels()));
    std::vector<float> outputFrames (static_cast<std::size_t> (blockSize * outputChannels));
    juce::AudioBuffer<float> block (pluginChannels, blockSize);
    juce::MidiBuffer noMidi;

    RenderMeasurements measured { LevelMeter (sampleRate), LevelMeter (sampleRate) };
    std::int64_t framesRead = 0;

    const auto process = [&] (int got, int) {
        measured.input.add (inputFrames.data(), reader.channels(), got);

        if (observers.input && got > 0)
            observers.input (inputFrames.data(), reader.channels(), got);
        framesRead += got;

        deinterleave (inputFrames.data(), reader.channels(), got, block);
        plugin.processBlock (block, noMidi);
        // The transport moves by the whole block, padding included, in step with what the plug-in
        // was handed.
        playHead.advance (blockSize);
    };

    const auto emit = [&] (int first, int count, std::int64_t framesWritten) {
        if (count > 0)
        {
            interleave (block, first, count, outputChannels, outputFrames.data());
            writer.write (outputFrames.data(), count);
            // Only the first count * outputChannels samples are fresh, the rest is left from
            // earlier blocks. A mono output is counted after mixing: 1.0 left and 0.5 right give
            // 0.75, which does not count.
            measured.fullScaleOutputSamples += std::count_if (outputFrames.begin(), outputFrames.begin() + count * outputChannels,
                                                              [] (float sample) { return std::abs (sample) >= 1.0f; });
            measured.output.add (outputFrames.data(), outputChannels, count);

            if (observers.output)
                observers.output (outputFrames.data(), outputChannels, count);
        }

        progress.update (framesWritten);
    };

    streamThroughLatency (reader, inputFrames.data(), blockSize, latency, StageBlocks::fixedLength, process, emit);

    // Closed before the clock is read below, so finishing the file is part of the processing time.
    writer.close();
    plugin.releaseResources();
    progress.finish();

    measured.nonFiniteInputSamples = reader.nonFiniteSamples();
    measured.audioSeconds = static_cast<double> (framesRead) / sampleRate;
    measured.processingSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    return measured;
}
} // namespace tidewell::render

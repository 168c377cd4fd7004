/*
 * Pulls a file through the plug-in in fixed-size blocks and writes as many frames as were read,
 * with the plug-in's latency removed. Three running frame counts decide which part of each
 * processed block is written. Both sides are metered on the way, and the optional observers see
 * the same frames as the meters.
 */
#include "RenderLoop.h"

#include "ProgressBar.h"
#include "RenderTransport.h"
#include "SoundFileReader.h"
#include "SoundFileWriter.h"

#include <chrono>

namespace tidewell::render
{
namespace
{
constexpr int pluginChannels = 2;

/** Fills up to `frames` frames, reading again after short reads; returns the frames read. */
int readFully (SoundFileReader& reader, float* interleaved, int frames)
{
    // Counts frames, while the buffer offset counts samples: after 300 stereo frames the next read
    // lands at sample 600. A result below the request means the reader returned nothing more,
    // which renderStream takes as the end.
    int got = 0;

    while (got < frames)
    {
        const auto read = reader.read (interleaved + got * reader.channels(), frames - got);

        if (read == 0)
            break;

        got += read;
    }

    return got;
}

/** Spreads interleaved mono or stereo frames over the plug-in's two channels, zero past `frames`. */
void deinterleave (const float* interleaved, int channels, int frames, juce::AudioBuffer<float>& block)
{
    // Clearing the whole block leaves silence after a short last read, and an entirely silent
    // block once the input has ended.
    block.clear();

    for (int ch = 0; ch < pluginChannels; ++ch)
    {
        auto* destination = block.getWritePointer (ch);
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
            // The mean keeps the level of identical channels: 0.4 on both sides stays 0.4.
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
    // Latency is read after prepareToPlay, because a plug-in may set it there, and the play head
    // must have it before the first block. A negative report counts as zero.
    const auto latency = static_cast<std::int64_t> (std::max (0, plugin.getLatencySamples()));
    playHead.compensateLatency (static_cast<int> (latency));

    // Speed counts reading, processing and writing, not loading and preparing the plug-in.
    const auto started = std::chrono::steady_clock::now();

    std::vector<float> inputFrames (static_cast<std::size_t> (blockSize * reader.channels()));
    std::vector<float> outputFrames (static_cast<std::size_t> (blockSize * outputChannels));
    juce::AudioBuffer<float> block (pluginChannels, blockSize);
    juce::MidiBuffer noMidi;

    RenderMeasurements measured { LevelMeter (sampleRate), LevelMeter (sampleRate) };
    std::int64_t framesRead = 0, framesProcessed = 0, framesWritten = 0;
    bool inputEnded = false;

    // Output frame p of the plug-in answers input frame p - latency.
    while (! inputEnded || framesWritten < framesRead)
    {
        const auto got = inputEnded ? 0 : readFully (reader, inputFrames.data(), blockSize);
        // A file that ends exactly on a block boundary shows its end only on the next pass, when
        // nothing is read.
        inputEnded = inputEnded || got < blockSize;
        measured.input.add (inputFrames.data(), reader.channels(), got);

        if (observers.input && got > 0)
            observers.input (inputFrames.data(), reader.channels(), got);
        framesRead += got;

        deinterleave (inputFrames.data(), reader.channels(), got, block);
        plugin.processBlock (block, noMidi);
        playHead.advance (blockSize);
        framesProcessed += blockSize;

        const auto blockStart = framesProcessed - blockSize;
        const auto nextWanted = latency + framesWritten;
        // With 512-frame blocks, latency 100 and a 1000-frame file, the first pass writes 412
        // frames from offset 100, the second 512 and the third 76, which makes 1000. The third
        // holds only silence as input and pushes out the delayed tail.
        const auto endWanted = std::min (framesProcessed, latency + framesRead);

        // While the latency reaches past the processed frames there is nothing to write: with
        // latency 1000, the first 512-frame block is dropped whole.
        if (endWanted > nextWanted)
        {
            const auto toWrite = static_cast<int> (endWanted - nextWanted);
            interleave (block, static_cast<int> (nextWanted - blockStart), toWrite, outputChannels, outputFrames.data());
            writer.write (outputFrames.data(), toWrite);
            measured.output.add (outputFrames.data(), outputChannels, toWrite);

            if (observers.output)
                observers.output (outputFrames.data(), outputChannels, toWrite);
            framesWritten += toWrite;
        }

        progress.update (framesWritten);
    }

    // The writer is closed here because the caller commits the file as soon as this function
    // returns.
    writer.close();
    plugin.releaseResources();
    progress.finish();

    measured.audioSeconds = static_cast<double> (framesRead) / sampleRate;
    measured.processingSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    return measured;
}
} // namespace tidewell::render

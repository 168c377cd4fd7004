#pragma once

#include "finishing/LevelMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>

namespace tidewell::render
{
class SoundFileReader;
class SoundFileWriter;
class ProgressBar;
class RenderTransport;

struct RenderMeasurements
{
    LevelMeter input, output;
    double audioSeconds = 0.0;
    double processingSeconds = 0.0; // reading, the plug-in and writing
    std::int64_t nonFiniteInputSamples = 0; // NaN or infinite, read as silence
    std::int64_t fullScaleOutputSamples = 0; // at +-1.0, where the plug-in clamps its output
};

/** Optional watchers of the audio going in and coming out, block by block (interleaved frames). */
struct RenderObservers
{
    std::function<void (const float*interleaved, int channels, int frames)> input, output;
};

/** Streams the reader through the plug-in into the writer in host-sized blocks. The plug-in's
    look-ahead latency is compensated and its tail flushed with silence, so output frame n is
    the plug-in's answer to input frame n and the output is exactly as long as the input.
    Every block handed to the plug-in has the prepared length (the last one is padded). */
RenderMeasurements renderStream (SoundFileReader& reader, SoundFileWriter& writer, int outputChannels,
                                 juce::AudioPluginInstance& plugin, RenderTransport& playHead,
                                 int blockSize, ProgressBar& progress, const RenderObservers& observers = {});
} // namespace tidewell::render

// Renders a WAV file through the plug-in as a host would: 512-sample blocks, a steady
// 120 BPM transport, the processor's default settings unless "id=value" pairs say
// otherwise. The output is aligned with the input (the look-ahead latency is removed).
//
//     tidewell_render in.wav out.wav [level=0.6 mix=0.8 ...]
#include "plugin/TidewellAudioProcessor.h"
#include "tests/support/SteadyTransport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
constexpr int blockSamples = 512;
constexpr double tempoBpm = 120.0;

// Splits the argument at its first '=' and looks up the left part as a parameter ID. An unknown ID
// or a missing '=' returns false and changes nothing.
bool applySetting (TidewellAudioProcessor& processor, const juce::String& setting)
{
    auto* parameter = processor.parameters.getParameter (setting.upToFirstOccurrenceOf ("=", false, false));

    if (parameter == nullptr || ! setting.containsChar ('='))
        return false;

    // setValueNotifyingHost takes a normalised value, so level=0.6 means 60% of the way along the
    // parameter's normalised range, not 0.6 in its own units.
    parameter->setValueNotifyingHost (setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: tidewell_render in.wav out.wav [parameterId=value ...]\n";
        // Exit code 2 marks a bad command line, 1 a file that could not be read or written.
        return 2;
    }

    // Declared before the processor so that it is destroyed after it; JUCE must stay initialised
    // for the processor's whole life.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const juce::File inputFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File outputFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inputFile));

    if (reader == nullptr || reader->numChannels < 1)
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }

    TidewellAudioProcessor processor;

    for (int i = 3; i < argc; ++i)
    {
        if (! applySetting (processor, argv[i]))
        {
            std::cerr << "unknown setting " << argv[i] << "\n";
            return 2;
        }
    }

    const auto sampleRate = reader->sampleRate;
    const auto totalSamples = static_cast<int> (reader->lengthInSamples);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSamples);
    processor.prepareToPlay (sampleRate, blockSamples);
    // Read after prepareToPlay, since a processor may set its latency there from the sample rate.
    const auto latency = processor.getLatencySamples();

    // Mono files feed both channels; the tail of zeros flushes the look-ahead delay.
    juce::AudioBuffer<float> audio (2, totalSamples + latency);
    // AudioBuffer does not zero its memory, and the read below fills only the first totalSamples.
    audio.clear();
    reader->read (&audio, 0, totalSamples, 0, true, reader->numChannels > 1);

    tidewell::test::SteadyTransport transport (tempoBpm);
    processor.setPlayHead (&transport);
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSamples)
    {
        const auto length = std::min (blockSamples, audio.getNumSamples() - start);
        // Refers to audio's own memory, so processBlock overwrites the input in place. With 48100
        // samples, 93 full blocks are followed by one of 484.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
        processor.processBlock (block, midi);
        // Advanced after the block, so the processor sees the position of the block's first
        // sample.
        transport.advance (length, sampleRate);
    }

    // FileOutputStream appends to an existing file, so an old render has to go first.
    outputFile.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (outputFile), sampleRate, 2, 24, {}, 0));

    // Input sample 0 emerges at index latency; starting there and writing totalSamples keeps the
    // input's length.
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, latency, totalSamples))
    {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }

    return 0;
}

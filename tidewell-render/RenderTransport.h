#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace tidewell::render
{
/** The play head the plug-in sees during a render. With a tempo it is a transport playing
    the file from bar one, so the plug-in knows the beat; without one it is a stopped host
    that gives no musical position. It names places as a host that compensates the plug-in's
    latency does: each block by the time of its output, which is the latency earlier than
    the input it holds, so that the file's first sample is at bar one as in a DAW's bounce. */
class RenderTransport final : public juce::AudioPlayHead
{
public:
    RenderTransport (std::optional<double> tempoBpm, int beatsPerBar, int beatUnit, double sampleRate)
        : bpm (tempoBpm), signature { beatsPerBar, beatUnit }, rate (sampleRate)
    {
    }

    /** Before the first block: the plug-in's output runs this far behind its input. */
    void compensateLatency (int latencySamples) noexcept { samplePosition = -static_cast<int64_t> (latencySamples); }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds (static_cast<double> (samplePosition) / rate);

        if (bpm)
        {
            // Quarter notes run at the tempo whatever the time signature's unit.
            const auto quarterNotes = static_cast<double> (samplePosition) * *bpm / (60.0 * rate);
            const auto quarterNotesPerBar = signature.numerator * 4.0 / signature.denominator;
            info.setBpm (*bpm);
            info.setTimeSignature (signature);
            info.setPpqPosition (quarterNotes);
            info.setPpqPositionOfLastBarStart (std::floor (quarterNotes / quarterNotesPerBar) * quarterNotesPerBar);
            info.setBarCount (static_cast<int64_t> (std::floor (quarterNotes / quarterNotesPerBar)));
            info.setIsPlaying (true);
        }

        return info;
    }

    void advance (int samples) noexcept { samplePosition += samples; }

private:
    std::optional<double> bpm;
    juce::AudioPlayHead::TimeSignature signature;
    double rate;
    int64_t samplePosition = 0;
};
} // namespace tidewell::render

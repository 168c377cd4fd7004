#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace tidewell::render
{
/** The play head the plug-in sees during a render. With a tempo it is a transport playing
    from bar one, so the plug-in knows the beat; without one it is a stopped host that
    gives no musical position. */
class RenderTransport final : public juce::AudioPlayHead
{
public:
    RenderTransport (std::optional<double> tempoBpm, int beatsPerBar, int beatUnit, double sampleRate)
        : bpm (tempoBpm), signature { beatsPerBar, beatUnit }, rate (sampleRate)
    {
    }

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
            info.setBarCount (static_cast<int64_t> (quarterNotes / quarterNotesPerBar));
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

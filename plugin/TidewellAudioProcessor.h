#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

/** The plug-in instance: a stereo-in, stereo-out VST3 effect that rides the level of its
    input toward a target. Owns the parameter tree, the leveling engine and the update check. */
class TidewellAudioProcessor final : public juce::AudioProcessor
{
public:
    TidewellAudioProcessor();
    ~TidewellAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Look-ahead latency at the reference rate; scales with the sample rate. */
    static constexpr int referenceLatencySamples = 472;
    static constexpr double referenceSampleRate = 48000.0;
    static int latencyForSampleRate (double sampleRate) noexcept;

    juce::AudioProcessorValueTreeState parameters;

private:
    void restoreParameters (juce::ValueTree state);

    // Until the leveling engine lands the audio passes through delayed by the latency.
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> passThroughDelay { 48000 };
    int latencySamples = referenceLatencySamples;
    bool isPrepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TidewellAudioProcessor)
};

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/LevelingEngine.h"
#include "plugin/HostPositionCarrier.h"
#include "plugin/ParameterReferences.h"
#include "plugin/SavedParameterState.h"
#include "plugin/UpdateCheck.h"
#include "plugin/vst3/BlockProjectTimeOffer.h"
#include "preferences/VersionFileRequest.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

/** The plug-in instance: a stereo-in, stereo-out VST3 effect that rides the level of its
    input toward a target. Owns the parameter tree, the leveling engine and the update check. */
class TidewellAudioProcessor final : public juce::AudioProcessor
{
public:
    TidewellAudioProcessor();

    /** Checks for updates against the given version file instead of the maker's site (tests). */
    explicit TidewellAudioProcessor (const juce::URL& versionFileLocation);

    ~TidewellAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) TIDEWELL_NONBLOCKING override;
    using juce::AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) TIDEWELL_NONBLOCKING override;
    using juce::AudioProcessor::processBlockBypassed;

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

    juce::VST3ClientExtensions* getVST3ClientExtensions() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Starts the background update check; only the first call per processor does anything.
        Called by the editor when it opens. */
    void startUpdateCheck();

    /** Raised by the update check when a newer release exists; polled by the editor. */
    std::atomic<bool> updateAvailableFlag { false };

    juce::AudioProcessorValueTreeState parameters;

    /** The levels, gains and flags the engine publishes for the editor (read without locks). */
    const tidewell::DisplayFeed& getDisplayFeed() const noexcept { return engine.getDisplayFeed(); }

private:
    friend void tidewell::runUpdateCheck (TidewellAudioProcessor&);

    /** Where this block starts on the host's timeline, carried on across blocks in which the
        host says nothing. */
    tidewell::HostPosition readHostPosition (int numSamples);
    std::optional<tidewell::HostReading> readPlayHead() const;

    // The update check's worker and what it shares with the destructor, which cancels the
    // request in flight and joins the worker before anything else goes.
    const juce::URL versionFileUrl;
    std::thread updateCheckThread;
    std::atomic<bool> updateCheckStarted { false };
    std::shared_ptr<std::atomic<bool>> processorAlive = std::make_shared<std::atomic<bool>> (true);
    std::mutex updateCheckMutex;
    tidewell::VersionFileRequest* activeUpdateRequest = nullptr; // guarded by updateCheckMutex

    // The leveling engine and the parameter values it reads once per block.
    tidewell::ParameterReferences parameterReferences { parameters };
    const tidewell::SavedParameterState savedState { parameters };
    tidewell::LevelingEngine engine;
    tidewell::HostPositionCarrier hostPosition;
    tidewell::vst3::BlockProjectTimeOffer vst3ProjectTime; // the VST3 host's time as it named it
    bool releasedSincePrepared = false; // the host deactivated the plug-in after preparing it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TidewellAudioProcessor)
};

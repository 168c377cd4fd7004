#include "plugin/TidewellAudioProcessor.h"

#include "foundation/PluginIdentity.h"
#include "plugin/ParameterLayout.h"
#include "plugin/StateBlob.h"
#include "plugin/lv2/ProcessorOffer.h"

#include "BinaryData.h"

TidewellAudioProcessor::TidewellAudioProcessor()
    : TidewellAudioProcessor (juce::URL (tidewell::versionFileAddress()))
{
}

TidewellAudioProcessor::TidewellAudioProcessor (const juce::URL& versionFileLocation)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, tidewell::parameterStateType, createParameterLayout()),
      versionFileUrl (versionFileLocation)
{
    // Gives the host a latency before the first prepareToPlay, computed for the reference rate;
    // prepareToPlay replaces it with the engine's own figure.
    setLatencySamples (tidewell::LevelingEngine::latencySamplesFor (tidewell::SignalRouting::referenceSampleRateHz));
}

TidewellAudioProcessor::~TidewellAudioProcessor()
{
    // The order matters: the flag drops first, then the request is cancelled, and only then does
    // the join wait. The lock is released before the join, since a worker waiting for that mutex
    // could otherwise never finish.
    processorAlive->exchange (false);

    {
        // Makes a worker blocked on the network return instead of waiting for its timeout.
        const std::scoped_lock lock (updateCheckMutex);

        if (activeUpdateRequest != nullptr)
            activeUpdateRequest->cancel();
    }

    // Not joinable when no check was ever started. A started thread must be joined before the
    // members it uses are destroyed; destroying a joinable std::thread would also end the program.
    if (updateCheckThread.joinable())
        updateCheckThread.join();
}

void TidewellAudioProcessor::startUpdateCheck()
{
    auto wasStarted = false;

    // Only the first call gets past this, even when several threads call at once. Assigning a new
    // thread over one still joinable would end the program.
    if (! updateCheckStarted.compare_exchange_strong (wasStarted, true))
        return;

    updateCheckThread = std::thread ([this] { tidewell::runUpdateCheck (*this); });
}

const juce::String TidewellAudioProcessor::getName() const { return tidewell::productName; }

void TidewellAudioProcessor::prepareToPlay (double sampleRate, int)
{
    int carrierBytes = 0;
    const auto* carrier = BinaryData::getNamedResource ("carrier_wav", carrierBytes);

    engine.prepare (sampleRate, carrier, carrier != nullptr ? static_cast<size_t> (juce::jmax (0, carrierBytes)) : 0);
    hostPosition.reset();
    setLatencySamples (engine.getLatencySamples());

    // Re-activated, the plug-in was playing before: its output fades in rather than stepping
    // up from the latency's silence. A first start has nothing to step from.
    if (std::exchange (releasedSincePrepared, false))
        engine.fadeInAfterRestart();
}

void TidewellAudioProcessor::releaseResources()
{
    // The buffers stay until the next prepareToPlay; only the deactivation is noted.
    releasedSincePrepared = engine.isPrepared();
}

void TidewellAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    engine.process (buffer, parameterReferences, readHostPosition (buffer.getNumSamples()));
}

void TidewellAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The host's bypass does what the plug-in's own does: the input leaves through the same
    // latency delay, so the track stays in time and switching makes no jump.
    struct Bypassed final : tidewell::ParameterSource
    {
        explicit Bypassed (const tidewell::ParameterReferences& r) : references (r) {}

        tidewell::EngineParameters read() const noexcept override
        {
            // Loads afresh whenever the engine reads, so the other parameters keep following the
            // host; only bypass is forced on.
            auto values = references.load();
            values.bypass = true;
            return values;
        }

        const tidewell::ParameterReferences& references;
    };

    // The Bypassed object lives only until process returns. Reading the position here too keeps
    // the carrier counting samples through bypassed blocks.
    engine.process (buffer, Bypassed { parameterReferences }, readHostPosition (buffer.getNumSamples()));
}

// Call once per block, as each call advances the carrier by numSamples; a second call would push a
// carried position ahead.
tidewell::HostPosition TidewellAudioProcessor::readHostPosition (int numSamples)
{
    return hostPosition.startBlock (readPlayHead(), numSamples);
}

std::optional<tidewell::HostReading> TidewellAudioProcessor::readPlayHead() const
{
    auto* host = getPlayHead();

    if (host == nullptr)
        return std::nullopt;

    const auto info = host->getPosition();

    if (! info)
        return std::nullopt;

    tidewell::HostReading reading;
    auto& position = reading.position;
    const auto bpm = info->getBpm();

    if (bpm && *bpm > 0.0)
        reading.tempoQuarterNotesPerSample = *bpm / (60.0 * engine.getSampleRate());

    if (const auto quarterNotes = info->getPpqPosition())
    {
        position.hasQuarterNotes = true;
        position.quarterNotes = *quarterNotes;

        // A stopped transport's position stands still, from sample to sample as from block
        // to block.
        if (info->getIsPlaying())
            position.quarterNotesPerSample = reading.tempoQuarterNotesPerSample;
    }

    // VST3's project time and LV2's time:frame both arrive here; VST3's as the host named
    // it, before the framework's wrapper turned a time before the start into 0.
    if (const auto samples = vst3ProjectTime.samples() ? juce::makeOptional (*vst3ProjectTime.samples()) : info->getTimeInSamples())
    {
        reading.namedTime = *samples;

        if (info->getIsPlaying())
        {
            position.hasTimeline = true;
            position.timelineSamples = *samples;

            // The framework's VST3 wrapper gives a time before the timeline's start as 0, which
            // is where a host that compensates latency places the first blocks of a bounce from
            // the start; the beat, which it leaves alone, tells the time of the first of them.
            if (*samples == 0 && position.hasQuarterNotes && position.quarterNotes < 0.0 && position.quarterNotesPerSample > 0.0)
                position.timelineSamples = std::llround (position.quarterNotes / position.quarterNotesPerSample);
        }
    }

    return reading;
}

juce::VST3ClientExtensions* TidewellAudioProcessor::getVST3ClientExtensions() { return &vst3ProjectTime; }

double TidewellAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TidewellAudioProcessor::acceptsMidi() const { return false; }
bool TidewellAudioProcessor::producesMidi() const { return false; }
bool TidewellAudioProcessor::isMidiEffect() const { return false; }

int TidewellAudioProcessor::getNumPrograms() { return 1; }
int TidewellAudioProcessor::getCurrentProgram() { return 0; }
void TidewellAudioProcessor::setCurrentProgram (int) {}

const juce::String TidewellAudioProcessor::getProgramName (int index)
{
    // The VST3 wrapper publishes this program list to the host, and a program without a
    // name fails the format's validation.
    return index == 0 ? "Default" : juce::String();
}

void TidewellAudioProcessor::changeProgramName (int, const juce::String&) {}

void TidewellAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = savedState.live().createXml())
        copyXmlToBinary (*xml, destData);
}

void TidewellAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (const auto stored = tidewell::readStateBlob (data, sizeInBytes); stored.isValid())
        if (auto state = savedState.toRestore (stored); state.isValid())
            parameters.replaceState (state);
}

bool TidewellAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessorValueTreeState::ParameterLayout TidewellAudioProcessor::createParameterLayout()
{
    // The namespace is needed: without it this function would call itself.
    return tidewell::createParameterLayout();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new TidewellAudioProcessor();
    tidewell::lv2::offerToTheEntryPoint (*processor);
    return processor;
}

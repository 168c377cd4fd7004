/*
 * Wraps a processor in an object through which the entry point reads its parameters and switches
 * it off and on, and offers that object to the catch open on this thread. The wrapper only refers
 * to the processor, which must outlive it.
 */
#include "plugin/lv2/ProcessorOffer.h"

#include "plugin/TidewellAudioProcessor.h"
#include "plugin/lv2/ProcessorAccess.h"

#include <vector>

namespace tidewell::lv2
{
namespace
{
class AccessToTheProcessor final : public ProcessorAccess
{
public:
    explicit AccessToTheProcessor (TidewellAudioProcessor& p) : processor (p)
    {
        // A parameter of another type is kept as a null entry, so that indices still match the
        // framework's list; its id then reads as empty and its value as 0.
        for (auto* parameter : processor.getParameters())
            parameters.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter));
    }

    int parameterCount() const noexcept override { return static_cast<int> (parameters.size()); }

    std::string parameterId (int index) const override
    {
        const auto* parameter = parameters[static_cast<std::size_t> (index)];
        return parameter != nullptr ? parameter->getParameterID().toStdString() : std::string();
    }

    float parameterValue (int index) const noexcept override
    {
        const auto* parameter = parameters[static_cast<std::size_t> (index)];
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
    }

    void deactivate() override { processor.releaseResources(); }

    // The call brings no rate or block size, so the processor's current ones are used again.
    void activate() override { processor.prepareToPlay (processor.getSampleRate(), processor.getBlockSize()); }

private:
    TidewellAudioProcessor& processor;
    std::vector<juce::RangedAudioParameter*> parameters;
};
} // namespace

void offerToTheEntryPoint (TidewellAudioProcessor& processor)
{
    if (ProcessorCatch::isOpenOnThisThread())
        ProcessorCatch::offer (std::make_unique<AccessToTheProcessor> (processor));
}
} // namespace tidewell::lv2

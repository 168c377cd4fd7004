// Arbitrary bytes as a saved state: restoring never crashes or hangs, keeps every parameter
// in its range, what the plug-in then saves holds its own parameters alone and no more than
// a fresh state's bytes of text per value, and it reads back to the same values.

#include "plugin/StateBlob.h"
#include "plugin/TidewellAudioProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
std::vector<float> parameterValues (TidewellAudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

void checkEveryParameterInRange (TidewellAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        TIDEWELL_FUZZ_CHECK (std::isfinite (value) && value >= 0.0f && value <= 1.0f);

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto raw = processor.parameters.getRawParameterValue (ranged->getParameterID())->load();
            const auto& range = ranged->getNormalisableRange();
            TIDEWELL_FUZZ_CHECK (std::isfinite (raw) && raw >= range.start && raw <= range.end);
        }
    }
}

juce::MemoryBlock savedState (TidewellAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

/** The longest text the framework writes for a float's value: "0.4000000059604645" and the like. */
constexpr std::size_t longestValueText = 20;

void checkSavedStateIsTheOwn (TidewellAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    const auto tree = tidewell::readStateBlob (blob.getData(), static_cast<int> (blob.getSize()));
    TIDEWELL_FUZZ_CHECK (tree.isValid() && tree.getNumProperties() == 0);
    TIDEWELL_FUZZ_CHECK (tree.getNumChildren() == processor.getParameters().size());

    for (const auto& child : tree)
    {
        TIDEWELL_FUZZ_CHECK (child.getNumProperties() == 2);
        TIDEWELL_FUZZ_CHECK (processor.parameters.getParameter (child.getProperty ("id").toString()) != nullptr);
        TIDEWELL_FUZZ_CHECK (static_cast<std::size_t> (child.getProperty ("value").toString().length()) <= longestValueText);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    tidewell::fuzz::initialiseFuzzingProcess();

    // One processor for the whole run, set back to the defaults before every input so that
    // each input is judged on its own.
    static auto* processor = new TidewellAudioProcessor();
    static const auto defaults = savedState (*processor);
    processor->setStateInformation (defaults.getData(), static_cast<int> (defaults.getSize()));

    processor->setStateInformation (data, static_cast<int> (std::min<std::size_t> (size, INT32_MAX)));
    checkEveryParameterInRange (*processor);

    const auto restored = parameterValues (*processor);
    const auto blob = savedState (*processor);
    checkSavedStateIsTheOwn (*processor, blob);

    processor->setStateInformation (defaults.getData(), static_cast<int> (defaults.getSize()));
    processor->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    TIDEWELL_FUZZ_CHECK (parameterValues (*processor) == restored);
    TIDEWELL_FUZZ_CHECK (savedState (*processor) == blob);
    return 0;
}

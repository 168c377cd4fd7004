// Arbitrary bytes as a saved state: restoring never crashes or hangs, keeps every parameter
// in its range, and what the plug-in then saves reads back to the same values.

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

    processor->setStateInformation (defaults.getData(), static_cast<int> (defaults.getSize()));
    processor->setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    TIDEWELL_FUZZ_CHECK (parameterValues (*processor) == restored);
    TIDEWELL_FUZZ_CHECK (savedState (*processor) == blob);
    return 0;
}

/*
 * Splits both texts at the dots and lets the first unequal pair of numbers decide, so 1.10 is
 * newer than 1.9.
 */
#include "preferences/VersionCompare.h"

namespace tidewell
{
bool isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    const auto candidateParts = juce::StringArray::fromTokens (candidate, ".", "");
    const auto currentParts = juce::StringArray::fromTokens (current, ".", "");

    for (int i = 0; i < candidateParts.size() && i < currentParts.size(); ++i)
    {
        const auto candidateValue = candidateParts[i].getIntValue();
        const auto currentValue = currentParts[i].getIntValue();

        if (candidateValue != currentValue)
            return candidateValue > currentValue;
    }

    // Equal versions give false here, and so does an empty candidate, which has no components.
    return candidateParts.size() > currentParts.size();
}
} // namespace tidewell

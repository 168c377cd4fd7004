/*
 * Answers a query for the project time's id with a pointer to its own member, and leaves other ids
 * to the base class.
 */
#include "plugin/vst3/BlockProjectTimeOffer.h"

#include <cstring>

namespace tidewell::vst3
{
std::int32_t BlockProjectTimeOffer::queryIAudioProcessor (const Steinberg::TUID queriedIid, void** object)
{
    if (std::memcmp (queriedIid, blockProjectTimeIid, sizeof (blockProjectTimeIid)) != 0)
        return juce::VST3ClientExtensions::queryIAudioProcessor (queriedIid, object);

    *object = &time;
    return 0; // kResultOk
}
} // namespace tidewell::vst3

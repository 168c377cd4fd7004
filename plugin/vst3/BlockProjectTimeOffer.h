#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/vst3/BlockProjectTime.h"

namespace tidewell::vst3
{
/** The processor's answer to the framework's VST3 component when our own component, which
    wraps it, asks for the block's project time (BlockProjectTime.h). Asked for anything
    else, it has nothing to add to what the framework offers. */
class BlockProjectTimeOffer final : public juce::VST3ClientExtensions
{
public:
    std::int32_t queryIAudioProcessor (const Steinberg::TUID queriedIid, void** object) override;

    /** The host's own time for the block under way, when our component read one. */
    const std::optional<std::int64_t>& samples() const noexcept { return time.samples; }

private:
    BlockProjectTime time;
};
} // namespace tidewell::vst3

/*
 * Takes a real state saved by the processor, appends private blocks of chosen sizes to it, and
 * checks which results isSafeForFrameworkComponentState accepts. The bytes present and the size
 * claimed are set separately, so a state can lie about its own block.
 */
#include "plugin/TidewellAudioProcessor.h"
#include "plugin/vst3/FrameworkPrivateData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

/** A state as the framework's VST3 wrapper stores one: the plug-in's blob, a zero of 64 bits,
    a private block, its size in 64 bits and the tag. */
Bytes withPrivateBlock (const Bytes& blob, std::size_t blockBytes, std::uint64_t claimedBlockBytes)
{
    Bytes state = blob;
    state.insert (state.end(), 8, 0);
    state.insert (state.end(), blockBytes, 0x01);

    // Low byte first: 0x100000040 is stored as 40 00 00 00 01 00 00 00, and its low four bytes
    // alone would read as 64.
    for (int i = 0; i < 8; ++i)
        state.push_back (static_cast<std::uint8_t> (claimedBlockBytes >> (8 * i)));

    // Fifteen bytes without a terminating zero, so a 40-byte block makes the state 71 bytes longer
    // than the blob.
    const std::string tag = "JUCEPrivateData";
    state.insert (state.end(), tag.begin(), tag.end());
    return state;
}
} // namespace

TEST (FrameworkPrivateData, PassesWhatTheFrameworkWritesAndRefusesBlocksThatDoNotFit)
{
    TidewellAudioProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const Bytes blob (static_cast<const std::uint8_t*> (saved.getData()), static_cast<const std::uint8_t*> (saved.getData()) + saved.getSize());

    const struct
    {
        const char* name;
        Bytes state;
        // Fitting is not enough: the 8192-byte block is really there and still has to be refused
        // for its size. The bare tag, with no room before it for a size field, and the empty state
        // must pass.
        bool safe;
    } cases[] = {
        { "the blob alone", blob, true },
        { "a block of the framework's size", withPrivateBlock (blob, 40, 40), true },
        { "an empty block", withPrivateBlock (blob, 0, 0), true },
        { "a block claiming the whole state", withPrivateBlock (blob, 40, blob.size() + 64), false },
        { "a size past 4 GB whose low half is small", withPrivateBlock (blob, 40, 0x100000040ULL), false },
        { "a size of all ones", withPrivateBlock (blob, 40, ~0ULL), false },
        { "a block larger than any the framework writes", withPrivateBlock (blob, 8192, 8192), false },
        { "the tag alone", Bytes { 'J', 'U', 'C', 'E', 'P', 'r', 'i', 'v', 'a', 't', 'e', 'D', 'a', 't', 'a' }, true },
        { "empty", {}, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tidewell::vst3::isSafeForFrameworkComponentState (c.state.data(), c.state.size()), c.safe) << c.name;
}

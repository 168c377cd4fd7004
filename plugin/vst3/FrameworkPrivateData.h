#pragma once

#include <cstddef>

namespace tidewell::vst3
{
/** Whether a component state a host hands back may reach the framework's VST3 state reader.
    That reader looks for a private block of its own at the end of the state (the tag
    "JUCEPrivateData", after the block's size in 64 bits) and takes the block's size from the
    state's without checking it: a size larger than the state sends it reading far outside the
    data. It then parses the block as a binary tree, recursively. A state passes without the
    tag, or with a block inside it no larger than the few dozen bytes the framework writes
    (bounded well above that, which also bounds the tree's depth). */
bool isSafeForFrameworkComponentState (const void* data, std::size_t size) noexcept;
} // namespace tidewell::vst3

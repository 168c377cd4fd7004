#pragma once

// The reference count each wrapper in plugin/vst3/ keeps for what the host and the framework
// hold of it.
#include <pluginterfaces/base/funknown.h>

#include <atomic>

namespace tidewell::vst3
{
/** One reference on creation; the last release deletes the owner. An owner whose destructor
    is private names this class its friend. */
template <typename Owner>
class SelfDeletingReferences
{
public:
    Steinberg::uint32 add() noexcept { return ++count; }

    Steinberg::uint32 release (Owner* owner)
    {
        const auto left = --count;

        if (left == 0)
            delete owner;

        return left;
    }

private:
    std::atomic<Steinberg::uint32> count { 1 };
};
} // namespace tidewell::vst3

#pragma once

// The framework's VST3 wrapper gives the plug-in every project time before the timeline's
// start as 0, and a host that compensates latency names such times for the first blocks of
// a bounce from the start (the output's time, before the input's). Our audio component
// (CheckedComponent.h) reads the time from the host's process call before the framework
// sees it and leaves it here, for the processor to read during that call.
#include <cstdint>
#include <optional>

namespace tidewell::vst3
{
/** The project time the host named for the block being processed, signed, as it named it:
    set only for the length of a host's process call that came with a process context. */
struct BlockProjectTime
{
    std::optional<std::int64_t> samples;
};

/** The interface id under which the framework's audio component hands out the processor's
    BlockProjectTime. What it hands out is a plain pointer, not reference counted: the
    processor owns the object and lives as long as the component does. */
inline constexpr char blockProjectTimeIid[16] = { '\xe0', '\xfb', '\x5b', '\x04', '\xb6', '\xc3', '\x23', '\xf7',
                                                  '\xe7', '\xa4', '\xf0', '\xb7', '\x4f', '\xc5', '\xb3', '\x46' };
} // namespace tidewell::vst3

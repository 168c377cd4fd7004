#pragma once

namespace tidewell::test
{
/** How long Ardour runs a plug-in before a bounce from the start, on the timeline before
    it: the latency it compensates, rounded up to whole host blocks. */
inline int ardourPreRollSamples (int latencySamples, int hostBlockSamples)
{
    return (latencySamples + hostBlockSamples - 1) / hostBlockSamples * hostBlockSamples;
}
} // namespace tidewell::test

#pragma once

namespace tidewell::referenceBand
{
/** At 48 kHz the detector and reference paths hear up to 20 kHz. From 44.1 kHz up that band
    lies below the Nyquist frequency, and those paths are made to hear at any rate what they
    hear at 48 kHz, in level and at its instants; below 44.1 kHz the band's top is missing,
    and every sample counts as it is. */
constexpr double lowestWholeBandRateHz = 44100.0;

constexpr bool holdsWholeBand (double sampleRateHz) noexcept
{
    return sampleRateHz >= lowestWholeBandRateHz;
}
} // namespace tidewell::referenceBand

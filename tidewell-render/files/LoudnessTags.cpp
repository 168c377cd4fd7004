/*
 * Turns a measured loudness into the text of player gain tags: the container decides between a
 * fixed-point integer for Opus and decibel text with an optional peak for the others.
 */
#include "tidewell-render/files/LoudnessTags.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tidewell::render
{
void addLoudnessTags (CarriedTags& tags, TagContainer container, std::optional<double> integratedLufs, std::optional<double> truePeakDb)
{
    if (! integratedLufs)
        return;

    char text[32];

    if (container == TagContainer::opus)
    {
        constexpr double q78Steps = 256.0;
        // At -14 LUFS this is 256 * (-23 + 14) = -2304, or -9 dB; the clamp keeps it within 16
        // signed bits.
        const auto gain = std::clamp (std::lround (q78Steps * (opusReferenceLufs - *integratedLufs)), -32768L, 32767L);
        std::snprintf (text, sizeof (text), "%ld", gain);
        tags.set ("R128_TRACK_GAIN", text);
        return;
    }

    std::snprintf (text, sizeof (text), "%.2f dB", replayGainReferenceLufs - *integratedLufs);
    tags.set ("REPLAYGAIN_TRACK_GAIN", text);

    if (truePeakDb)
    {
        std::snprintf (text, sizeof (text), "%.6f", std::pow (10.0, *truePeakDb / 20.0));
        tags.set ("REPLAYGAIN_TRACK_PEAK", text);
    }
}
} // namespace tidewell::render

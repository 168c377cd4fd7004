#pragma once

#include "SoundFiles.h"

#include <optional>
#include <string>
#include <vector>

namespace tidewell::test
{
/** The tool's named targets, as its help gives them: integrated loudness and true-peak ceiling. */
struct Target
{
    const char* name;
    double lufs, ceilingDb;
};

inline constexpr Target namedTargets[] = {
    { "podcast", -16.0, -1.0 },
    { "ebu-r128", -23.0, -1.0 },
    { "atsc-a85", -24.0, -2.0 },
    { "streaming", -14.0, -1.0 },
};

/** Generated material of very different dynamics, stereo float at `rate` (48 kHz unless
    given), for the finishing tests. */
struct Material
{
    std::string name;
    Sound sound;
    std::vector<std::string> settings; // the preset a user would level it with
};

std::vector<Material> finishingMaterials (double seconds, int rate = 48000);

/** Integrated loudness (BS.1770 K-weighting, 400 ms blocks every 100 ms, absolute gate at
    -70 LUFS, relative gate 10 LU down) worked out directly from the standard's 48 kHz
    filter coefficients: an independent check on libebur128. */
std::optional<double> referenceIntegratedLoudness (const Sound& sound);

/** What libebur128 says of a whole file. */
struct Ebur128Figures
{
    std::optional<double> integratedLufs, rangeLu;
    double truePeakDb = -1000.0;
};

Ebur128Figures measureWithEbur128 (const Sound& sound);
} // namespace tidewell::test

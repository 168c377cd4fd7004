#include "engine/ResumeFade.h"

#include "engine/BypassFade.h"
#include "engine/FadeShape.h"

#include <algorithm>
#include <cmath>

namespace tidewell
{
void ResumeFade::prepare (double sampleRateHz) noexcept
{
    fadeSamples = std::max (1, static_cast<int> (std::lround (sampleRateHz * BypassFade::fadeSeconds)));
    silentSamplesToGo = 0;
    samplesDone = fadeSamples;
}

void ResumeFade::start (int silentSamples) noexcept
{
    silentSamplesToGo = std::max (0, silentSamples);
    samplesDone = 0;
}

float ResumeFade::gainAt (std::int64_t sample) const noexcept
{
    if (sample < silentSamplesToGo)
        return 0.0f;

    // The first sample of the input is already a little above silence, the last one of the
    // fade at full level.
    const auto t = static_cast<float> (sample - silentSamplesToGo + 1) / static_cast<float> (fadeSamples);
    return fade::smoothstep (std::min (t, 1.0f));
}

void ResumeFade::process (float* const* io, int numChannels, int numSamples) noexcept
{
    for (int i = 0; i < numSamples && isActive(); ++i, ++samplesDone)
    {
        const auto gain = gainAt (samplesDone);

        for (int ch = 0; ch < numChannels; ++ch)
            io[ch][i] *= gain;
    }
}
} // namespace tidewell

#pragma once

#include "plugin/ParameterIDs.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>
#include <utility>

namespace tidewell::test
{
/** Drum-like noise bursts every 125 ms whose level jumps by 18 dB every 0.75 s: material on
    which the rider restarts its windows, finds transients and rides hard. Both channels
    differ unless asked for the same signal on both. */
inline juce::AudioBuffer<float> burstsWithLevelJumps (double sampleRate, double seconds, bool sameOnBothChannels = false)
{
    juce::AudioBuffer<float> buffer (2, static_cast<int> (sampleRate * seconds));
    std::mt19937 random (17);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    const auto burstSamples = static_cast<int> (sampleRate * 0.125);
    const auto passageSamples = static_cast<int> (sampleRate * 0.75);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto loud = (i / passageSamples) % 2 == 0;
        const auto envelope = std::exp (-static_cast<float> (i % burstSamples) / static_cast<float> (sampleRate * 0.03));
        const auto gain = (loud ? 0.9f : 0.113f) * envelope;
        const auto left = uniform (random) * gain;
        buffer.setSample (0, i, left);
        buffer.setSample (1, i, sameOnBothChannels ? left : uniform (random) * gain);
    }

    return buffer;
}

/** Settings under which the rider audibly works on that material. */
inline constexpr std::pair<const char*, float> ridingHard[] = { { ParamIDs::level, 0.9f }, { ParamIDs::threshold, 0.0f }, { ParamIDs::maxGain, 1.0f } };

/** The costliest settings: the longest envelope lag, a window restart every 33 samples and
    transient restarts, with no beat. */
inline constexpr std::pair<const char*, float> costliest[] = { { ParamIDs::envelopeLag, 1.0f },
                                                               { ParamIDs::useBpmToggle, 0.0f },
                                                               { ParamIDs::threshRes, 1.0f },
                                                               { ParamIDs::transEmph, 1.0f } };
} // namespace tidewell::test

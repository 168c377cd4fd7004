#include "engine/TransientDetector.h"
#include "engine/TransientFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tidewell;

namespace
{
TransientDetector preparedDetector()
{
    TransientDetector detector (48000, 1024, 256);
    detector.k = 2.4f;
    detector.minOnsetSpacing = 960;
    return detector;
}

/** Frames of equal magnitude in every bin; a rise from one frame to the next is a spike. */
std::vector<bool> runFrames (TransientDetector& detector, const std::vector<float>& levels)
{
    std::vector<bool> active;

    for (const auto level : levels)
    {
        detector.process (std::vector<float> (512, level));
        active.push_back (detector.transientActive);
    }

    return active;
}
} // namespace

TEST (TransientDetector, BinWeightsFavourTheMidrange)
{
    const auto detector = preparedDetector();
    const std::pair<int, float> cases[] = { { 0, 0.0f }, { 2, 0.234375f }, { 4, 0.46875f }, { 5, 1.0f }, { 170, 1.0f }, { 171, 8000.0f / 8015.625f }, { 511, 8000.0f / 23953.125f } };

    for (const auto& [bin, weight] : cases)
        EXPECT_FLOAT_EQ (detector.binWeights[static_cast<size_t> (bin)], weight) << bin;
}

/** At 48 kHz the first onset can come at the 5th frame at the earliest. */
TEST (TransientDetector, FirstOnsetNoEarlierThanFifthFrame)
{
    for (int spikeFrame = 1; spikeFrame <= 6; ++spikeFrame)
    {
        auto detector = preparedDetector();
        std::vector<float> levels (10, 0.0f);

        for (size_t f = static_cast<size_t> (spikeFrame - 1); f < levels.size(); ++f)
            levels[f] = 1.0f;

        const auto active = runFrames (detector, levels);
        EXPECT_EQ (active[static_cast<size_t> (spikeFrame - 1)], spikeFrame >= 5) << "spike at frame " << spikeFrame;
    }
}

/** The flag stays on for the onset frame and nine more; onsets are at least four hops apart. */
TEST (TransientDetector, HoldsFiftyMillisecondsAndSpacesOnsets)
{
    auto held = preparedDetector();
    const auto holding = runFrames (held, { 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 });

    for (size_t frame = 0; frame < holding.size(); ++frame)
        EXPECT_EQ (holding[frame], frame >= 4 && frame <= 13) << "frame " << frame + 1;

    auto spaced = preparedDetector();
    runFrames (spaced, { 0, 0, 0, 0, 1 }); // onset at frame 5
    runFrames (spaced, { 0, 1, 0 }); // the rise at frame 7 comes too soon
    EXPECT_EQ (spaced.samplesSinceOnset, 1024);
    runFrames (spaced, { 1 }); // frame 9, four hops after the onset
    EXPECT_EQ (spaced.samplesSinceOnset, 256);
}

/** A sine repeating every hop has flux 0 once the history has settled: no onset, and the
    threshold falls to k * 1e-4 * multiplier. */
TEST (TransientFeed, SteadySineHasNoFluxAndNoOnset)
{
    TransientFeed feed;
    auto detector = preparedDetector();
    detector.multiplier = 2.75f;
    std::vector<float> sine (256);

    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * std::sin (6.2831853f * static_cast<float> (i % 64) / 64.0f); // 750 Hz

    for (int hop = 0; hop < 100; ++hop)
        feed.process (sine.data(), sine.data(), 256, detector);

    EXPECT_EQ (detector.flux, 0.0f);
    EXPECT_FALSE (detector.transientActive);
    EXPECT_NEAR (detector.adaptiveThreshold, 2.4e-4f * 2.75f, 1.0e-6f);
}

/** Frames come every 256 samples whatever the block lengths, and a mono reference is fed
    as it is while a stereo one is averaged. */
TEST (TransientFeed, FramesEvery256SamplesAndMonoIsNotHalved)
{
    TransientFeed mono, stereo;
    auto monoDetector = preparedDetector();
    auto stereoDetector = preparedDetector();
    std::vector<float> click (1000, 0.0f), silence (1000, 0.0f);
    click[300] = 1.0f;

    int fed = 0;

    for (const auto length : { 100, 37, 500, 1000, 255, 1, 999 })
    {
        const auto& left = fed == 137 ? click : silence;
        mono.process (left.data(), nullptr, length, monoDetector);
        stereo.process (left.data(), left.data(), length, stereoDetector);
        fed += length;

        EXPECT_EQ (monoDetector.historyPos, (fed / 256) % 64);
        EXPECT_EQ (monoDetector.flux, stereoDetector.flux);
    }

    EXPECT_GT (monoDetector.history[1], 0.0f); // the first frame holding the click

    const auto& window = mono.getAnalysisWindow();
    EXPECT_NEAR (window.front(), 0.0f, 1.0e-6f);
    EXPECT_NEAR (window.back(), 0.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (window[511], window[512]);
    EXPECT_EQ (*std::max_element (window.begin(), window.end()), std::max (window[511], window[512]));
}

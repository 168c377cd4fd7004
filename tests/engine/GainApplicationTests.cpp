#include "EngineTestSupport.h"

#include "engine/GainApplication.h"

#include <gtest/gtest.h>

#include <random>

using namespace tidewell;

namespace
{
constexpr int latency = 472;

/** One sample through a freshly prepared stage, without lag. */
float wetSample (ParameterSnapshot p, float gainState, float dry, double beatPosition = 999.0, float swellStartPoint = 0.5f)
{
    GainApplication stage;
    stage.prepare (latency, 512);
    stage.beginBlock (p, beatPosition, 0.0, swellStartPoint);
    float wet = 0.0f;
    stage.process (0, gainState, &dry, &wet, 1);
    return wet;
}
/** One block without swell that brings the gain to 0.5, so the next block does not ramp. */
void settleAtHalfGain (GainApplication& stage, ParameterSnapshot p)
{
    p.useBpm = false;
    const float dry = 1.0f;
    float wet = 0.0f;
    stage.beginBlock (p, 999.0, 0.0, 0.5f);
    stage.process (0, 0.5f, &dry, &wet, 1);
}
} // namespace

TEST (GainApplication, LagLengthRunsFromOneToTenLatencies)
{
    const std::pair<float, int> cases[] = { { 0.0f, 1 }, { 1.0e-7f, 1 }, { 1.0e-4f, 1 }, { 0.001f, 5 }, { 0.25f, 1180 }, { 1.0f, 4720 } };

    for (const auto& [amount, expected] : cases)
        EXPECT_EQ (GainApplication::lagLengthFor (amount, latency), expected) << amount;
}

/** "envelopeLag" 0.25 at 48 kHz: a gain change reaches the audio 1179 samples later (as a
    ramp, so the first changed sample moves only a little). */
TEST (GainApplication, LaggedGainReachesAudioLMinusOneSamplesLater)
{
    auto p = test::neutralSnapshot();
    p.envelopeLagAmount = 0.25f;
    GainApplication stage;
    stage.prepare (latency, 512);

    const std::vector<float> dry (512, 0.5f);
    std::vector<float> wet (512);
    int firstChanged = -1;

    for (int block = 0; block < 4 && firstChanged < 0; ++block)
    {
        stage.beginBlock (p, 999.0, 0.0, 0.5f);
        stage.process (0, 0.5f, dry.data(), wet.data(), 512);

        for (int i = 0; i < 512 && firstChanged < 0; ++i)
            if (wet[static_cast<size_t> (i)] < 0.5f)
                firstChanged = block * 512 + i;
    }

    EXPECT_EQ (firstChanged, 1179);
}

/** The ring buffer against the plain shift register it stands for, while the lag length
    grows, shrinks and switches off from block to block. Each block writes a straight ramp
    from the newest entry to the block's gain. */
TEST (GainApplication, EnvelopeLagMatchesShiftRegister)
{
    auto p = test::neutralSnapshot();
    GainApplication stage;
    stage.prepare (latency, 512);

    std::vector<float> registerModel (32, 1.0f);
    std::mt19937 random (11);
    std::uniform_real_distribution<float> gains (0.1f, 0.95f);
    std::uniform_int_distribution<int> lengths (1, 512);
    const float amounts[] = { 0.25f, 0.001f, 0.0f, 0.01f, 1.0e-4f, 0.1f, 0.002f, 0.0f, 1.0f, 0.05f, 0.3f, 0.02f };

    for (int round = 0; round < 3; ++round)
    {
        for (const auto amount : amounts)
        {
            p.envelopeLagAmount = amount;
            const auto gainState = gains (random);
            const auto n = lengths (random);
            const std::vector<float> dry (static_cast<size_t> (n), 1.0f);
            std::vector<float> wet (dry.size());

            stage.beginBlock (p, 999.0, 0.0, 0.5f);
            stage.process (0, gainState, dry.data(), wet.data(), n);

            const auto length = static_cast<size_t> (GainApplication::lagLengthFor (amount, latency));
            const auto oldLength = registerModel.size();
            registerModel.resize (length);

            for (auto j = oldLength; j < length; ++j)
                registerModel[j] = 1.0f;

            const auto from = static_cast<double> (registerModel.back());

            for (size_t i = 0; i < dry.size(); ++i)
            {
                const auto ramp = static_cast<float> (from + (static_cast<double> (gainState) - from) * static_cast<double> (i + 1) / static_cast<double> (n));
                float g = ramp;

                if (amount <= 1.0e-6f)
                {
                    registerModel[0] = ramp; // depth scaling is the identity here
                }
                else
                {
                    registerModel.erase (registerModel.begin());
                    registerModel.push_back (ramp);
                    g = registerModel.front();
                }

                ASSERT_NEAR (wet[i], g, 1.0e-6f) << "amount " << amount << ", sample " << i;
            }

            registerModel.back() = gainState; // the ramp ends exactly on the block's gain
        }
    }
}

TEST (GainApplication, DepthSwellDePumpAndClamp)
{
    struct Case
    {
        const char* name;
        float minGain, maxGain, depump, gainState, dry;
        double beat;
        float expected;
    };
    const Case cases[] = {
        { "cut depth", 0.5f, 1.0f, 0.0f, 0.6f, 0.5f, 999.0, 0.4f },
        { "boost depth", 1.0f, 0.1f, 0.0f, 2.0f, 0.5f, 999.0, 0.55f },
        { "depump above level", 1.0f, 1.0f, 0.1f, 2.0f, 0.005f, 999.0, 0.01f },
        { "depump blends", 1.0f, 1.0f, 0.1f, 2.0f, 0.004f, 999.0, 0.0072f },
        { "depump negative", 1.0f, 1.0f, 0.1f, 2.0f, -0.004f, 999.0, -0.0072f },
        { "clamp up", 1.0f, 1.0f, 0.0f, 2.0f, 0.8f, 999.0, 1.0f },
        { "clamp down", 1.0f, 1.0f, 0.0f, 2.0f, -0.8f, 999.0, -1.0f },
    };

    for (const auto& c : cases)
    {
        auto p = test::neutralSnapshot();
        p.gainFloor = 1.0f - c.minGain;
        p.boostAmount = c.maxGain;
        p.dePumpThreshold = c.depump;
        p.dePumpFloor = 0.0f;
        EXPECT_NEAR (wetSample (p, c.gainState, c.dry, c.beat), c.expected, 1.0e-6f) << c.name;
    }
}

/** Swell strength 0.2 from start point 0.4 draws a gain of 0.5 toward unity with the beat;
    in the last 5 % it returns in a straight line from where it stood at 95 %. */
TEST (GainApplication, SwellFollowsTheBeat)
{
    // At 0.97: the swell stood at (0.99275 - 0.4) / 0.6 of its reach at 0.95 and has 60 % of that left.
    const std::pair<double, float> cases[] = { { 3.7, 0.564f }, { -0.3, 0.564f }, { 10.3, 0.5f }, { 2.97, 0.5592750f }, { 999.0, 0.5f } };

    for (const auto& [beat, expected] : cases)
    {
        auto p = test::neutralSnapshot();
        p.useBpm = true;
        p.swellStrengthValue = 0.2f;
        EXPECT_NEAR (wetSample (p, 0.5f, 1.0f, beat, 0.5f), expected, 1.0e-5f) << beat;

        p.useBpm = false;
        EXPECT_FLOAT_EQ (wetSample (p, 0.5f, 1.0f, beat, 0.5f), 0.5f);
    }
}

/** A new gain state comes in as a ramp from the one it replaces: no sample moves further than
    the block's change over its length, and the block ends exactly on the new gain. */
TEST (GainApplication, NewGainRampsInFromTheOneItReplaces)
{
    for (const auto lag : { 0.0f, 0.25f })
    {
        auto p = test::neutralSnapshot();
        p.envelopeLagAmount = lag;
        GainApplication stage;
        stage.prepare (latency, 256);
        const std::vector<float> dry (256, 1.0f);
        std::vector<float> wet (256);
        std::vector<float> heard;
        const float states[] = { 1.0f, 0.4f, 0.4f, 0.9f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f };

        for (const auto state : states)
        {
            stage.beginBlock (p, 999.0, 0.0, 0.5f);
            stage.process (0, state, dry.data(), wet.data(), 256);
            heard.insert (heard.end(), wet.begin(), wet.end());

            if (lag == 0.0f)
            {
                EXPECT_EQ (wet.back(), state);
            }
        }

        float biggest = 0.0f;

        for (size_t i = 1; i < heard.size(); ++i)
            biggest = std::max (biggest, std::abs (heard[i] - heard[i - 1]));

        EXPECT_LE (biggest, 0.7f / 256.0f + 1.0e-6f) << "lag " << lag; // the largest change, 0.2 -> 0.9
        EXPECT_NEAR (heard.back(), 0.2f, 1.0e-6f);
    }
}

/** Over whole beats at 120 BPM, whatever the start point and strength, the swell moves the
    gain smoothly: no sample-to-sample change comes near the old jumps at the start point and
    at 95 % of the beat. The phase advances with every sample, not once per block. */
TEST (GainApplication, SwellMovesSmoothlyThroughTheBeat)
{
    constexpr double quarterNotesPerSample = 2.0 / 48000.0;

    for (const auto startPoint : { 0.0f, 0.5f, 1.0f })
    {
        for (const auto strength : { 0.2f, 1.0f })
        {
            auto p = test::neutralSnapshot();
            p.useBpm = true;
            p.swellStrengthValue = strength;
            GainApplication stage;
            stage.prepare (latency, 512);
            const std::vector<float> dry (512, 1.0f);
            std::vector<float> wet (512);
            auto previous = -1.0f, biggest = 0.0f, highest = 0.0f;
            settleAtHalfGain (stage, p);

            for (int block = 0; block < 2 * 24000 / 512; ++block)
            {
                stage.beginBlock (p, block * 512 * quarterNotesPerSample, quarterNotesPerSample, startPoint);
                stage.process (0, 0.5f, dry.data(), wet.data(), 512);

                for (const auto g : wet)
                {
                    biggest = previous < 0.0f ? 0.0f : std::max (biggest, std::abs (g - previous));
                    highest = std::max (highest, g);
                    previous = g;
                }
            }

            EXPECT_LT (biggest, 1.0e-3f * strength) << "start " << startPoint << ", strength " << strength;
            EXPECT_GT (highest, 0.5f + 0.45f * strength); // it still swells almost all the way
        }
    }

    // Sample 100 of a block that starts 100 samples before phase 0.7 sees the swell of 0.7.
    auto p = test::neutralSnapshot();
    p.useBpm = true;
    p.swellStrengthValue = 0.2f;
    GainApplication stage;
    stage.prepare (latency, 512);
    const std::vector<float> dry (512, 1.0f);
    std::vector<float> wet (512);
    settleAtHalfGain (stage, p);
    stage.beginBlock (p, 3.7 - 100 * quarterNotesPerSample, quarterNotesPerSample, 0.5f);
    stage.process (0, 0.5f, dry.data(), wet.data(), 512);
    EXPECT_NEAR (wet[100], 0.564f, 1.0e-5f);
    EXPECT_GT (wet[511], wet[100]);
}

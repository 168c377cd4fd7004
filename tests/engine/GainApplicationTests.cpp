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
    stage.beginBlock (p, beatPosition, swellStartPoint);
    float wet = 0.0f;
    stage.process (0, gainState, &dry, &wet, 1);
    return wet;
}
} // namespace

TEST (GainApplication, LagLengthRunsFromOneToTenLatencies)
{
    const std::pair<float, int> cases[] = { { 0.0f, 1 }, { 1.0e-7f, 1 }, { 1.0e-4f, 1 }, { 0.001f, 5 }, { 0.25f, 1180 }, { 1.0f, 4720 } };

    for (const auto& [amount, expected] : cases)
        EXPECT_EQ (GainApplication::lagLengthFor (amount, latency), expected) << amount;
}

/** "envelopeLag" 0.25 at 48 kHz: a gain change reaches the audio 1179 samples later. */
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
        stage.beginBlock (p, 999.0, 0.5f);
        stage.process (0, 0.5f, dry.data(), wet.data(), 512);

        for (int i = 0; i < 512 && firstChanged < 0; ++i)
            if (wet[static_cast<size_t> (i)] < 0.4f)
                firstChanged = block * 512 + i;
    }

    EXPECT_EQ (firstChanged, 1179);
}

/** The ring buffer against the plain shift register it stands for, while the lag length
    grows, shrinks and switches off from block to block. */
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

            stage.beginBlock (p, 999.0, 0.5f);
            stage.process (0, gainState, dry.data(), wet.data(), n);

            const auto length = static_cast<size_t> (GainApplication::lagLengthFor (amount, latency));
            const auto oldLength = registerModel.size();
            registerModel.resize (length);

            for (auto j = oldLength; j < length; ++j)
                registerModel[j] = 1.0f;

            for (size_t i = 0; i < dry.size(); ++i)
            {
                float g = gainState;

                if (amount <= 1.0e-6f)
                {
                    registerModel[0] = gainState; // depth scaling is the identity here
                }
                else
                {
                    registerModel.erase (registerModel.begin());
                    registerModel.push_back (gainState);
                    g = registerModel.front();
                }

                ASSERT_EQ (wet[i], g) << "amount " << amount << ", sample " << i;
            }
        }
    }
}

TEST (GainApplication, DepthSwellDePumpAndClamp)
{
    struct Case { const char* name; float minGain, maxGain, depump, gainState, dry; double beat; float expected; };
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

/** Swell strength 0.2 from start point 0.4 draws a gain of 0.5 toward unity with the beat. */
TEST (GainApplication, SwellFollowsTheBeat)
{
    const std::pair<double, float> cases[] = { { 3.7, 0.564f }, { -0.3, 0.564f }, { 10.3, 0.5f }, { 2.97, 0.505292f }, { 999.0, 0.5f } };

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

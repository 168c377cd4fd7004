/*
 * Feeds known samples through the output stage and compares the mixed, monitored or muted result
 * with values worked out by hand. A small helper sends one sample per signal through the stage,
 * along with a parameter snapshot, a silence gate and a display feed. A gate that has heard no
 * signal shuts on its first silent block, so the tests that expect sound start from one already
 * opened. The stage also publishes its output level through the feed, which must fall to zero with
 * the audio.
 */
#include "EngineTestSupport.h"

#include "engine/DisplayFeed.h"
#include "engine/OutputStage.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tidewell;

namespace
{
constexpr float infinity = std::numeric_limits<float>::infinity();

/** Two identical channels of one sample per signal. */
struct OneSample
{
    float wet, dry, delta, reference;

    float render (const ParameterSnapshot& p, const SilenceGate& gate, DisplayFeed& feed) const
    {
        const float* wets[] = { &wet, &wet };
        const float* drys[] = { &dry, &dry };
        const float* deltas[] = { &delta, &delta };
        const float* references[] = { &reference, &reference };
        float out[2] = {};
        float* outs[] = { &out[0], &out[1] };
        OutputStage::process (outs, 1, { wets, drys, deltas, references, references }, p, OutputStage::mixFactorsFor (p), gate, feed);
        return out[0];
    }
};

// One block at 0.5 is measured here because a gate whose first block is silent shuts at once,
// while an opened one lets 128 silent blocks pass.
SilenceGate openGate()
{
    SilenceGate gate;
    const float signal = 0.5f;
    const float* channels[] = { &signal, &signal };
    gate.measure (channels, 2, 1);
    return gate;
}
} // namespace

TEST (OutputStage, MixMakeupListenModesAndSanitising)
{
    struct Case
    {
        const char* name;
        float mix, output;
        bool delta, audition;
        OneSample in;
        float expected;
    };
    // An output knob at 1.0 is a gain of 10, and 0.5 is a gain of 1. The limit applies after
    // makeup: 0.5 * 10 = 5 comes out as 4. The blend is 0.25 * 0.4 + 0.75 * 0.8 = 0.7. Delta
    // listening adds a signal equal to minus dry, so audition with delta is 0.7 - 0.6 = 0.1,
    // without makeup.
    const Case cases[] = {
        { "mix 0 is dry without makeup", 0.0f, 1.0f, false, false, { 0.3f, 0.2f, -0.2f, 0.7f }, 0.2f },
        { "mix blends", 0.25f, 0.5f, false, false, { 0.4f, 0.8f, -0.8f, 0.7f }, 0.7f },
        { "makeup x10 clamped to 4", 1.0f, 1.0f, false, false, { 0.5f, 0.5f, -0.5f, 0.7f }, 4.0f },
        { "makeup x10 within range", 1.0f, 1.0f, false, false, { 0.2f, 0.2f, -0.2f, 0.7f }, 2.0f },
        { "hear delta nulls at unity", 1.0f, 0.5f, true, false, { 0.6f, 0.6f, -0.6f, 0.7f }, 0.0f },
        { "hear delta shows the change", 1.0f, 0.5f, true, false, { 0.3f, 0.6f, -0.6f, 0.7f }, -0.3f },
        { "audition plays the reference", 1.0f, 1.0f, false, true, { 0.3f, 0.6f, -0.6f, 0.7f }, 0.7f },
        { "audition with delta", 1.0f, 1.0f, true, true, { 0.3f, 0.6f, -0.6f, 0.7f }, 0.1f },
        { "NaN becomes 0", 1.0f, 0.5f, false, false, { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.0f }, 0.0f },
        { "infinity becomes 0", 1.0f, 0.5f, false, false, { infinity, 0.0f, 0.0f, 0.0f }, 0.0f },
        { "minus infinity becomes 0", 0.0f, 0.5f, false, false, { 0.0f, -infinity, 0.0f, 0.0f }, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto p = test::neutralSnapshot();
        p.mixAmount = c.mix;
        p.outputValue = c.output;
        p.deltaListen = c.delta;
        p.auditionListen = c.audition;
        DisplayFeed feed;
        EXPECT_NEAR (c.in.render (p, openGate(), feed), c.expected, 1.0e-6f) << c.name;
    }
}

/** From a signal, 128 silent blocks still pass; the 129th is gated to exact silence, and
    the first block with signal opens the gate again. */
TEST (OutputStage, SilenceGateShutsOnThe129thSilentBlock)
{
    auto gate = openGate();
    const float silence = 1.0e-6f;
    const float* silent[] = { &silence, &silence };
    const auto p = test::neutralSnapshot();
    DisplayFeed feed;
    const OneSample in { 0.25f, 0.25f, -0.25f, 0.25f };

    for (int block = 1; block <= 128; ++block)
    {
        // The gate measures silence while the rendered audio stays at 0.25, so the muting after
        // the loop can come from the gate alone.
        gate.measure (silent, 2, 1);
        ASSERT_FALSE (gate.isGated()) << block;
        EXPECT_FLOAT_EQ (in.render (p, gate, feed), 0.25f);
    }

    gate.measure (silent, 2, 1);
    EXPECT_TRUE (gate.isGated());
    EXPECT_EQ (in.render (p, gate, feed), 0.0f);
    EXPECT_EQ (feed.outputRms.load(), 0.0f);

    gate = openGate();
    EXPECT_FALSE (gate.isGated());

    SilenceGate fresh; // a plug-in that only ever hears silence outputs exact silence from the start
    fresh.measure (silent, 2, 1);
    EXPECT_TRUE (fresh.isGated());
}

TEST (OutputStage, PublishesPooledLevels)
{
    const float left[] = { 1.0f, -1.0f }, right[] = { 0.0f, 0.0f };
    const float* channels[] = { left, right };
    // Squares are averaged over both channels before the root: (1 + 1 + 0 + 0) / 4 = 0.5.
    // Averaging the two channel levels instead would give 0.5, not about 0.707.
    EXPECT_FLOAT_EQ (OutputStage::pooledRms (channels, 2), std::sqrt (0.5f));

    DisplayFeed feed;
    EXPECT_EQ (feed.inputRms.load(), 0.0f);
    EXPECT_EQ (feed.appliedGain.load(), 1.0f);
    EXPECT_FALSE (feed.attackActive[1].load());
}

/*
 * Feeds pairs of levels to the gain computer and checks the target it derives, then the step the
 * gain takes toward that target. The first level divided by the second gives the raw ratio, which
 * the threshold, knee, eightfold limit and range turn into the target; the selected mode then
 * moves the gain state. Each channel keeps its gain and previous target between calls, so a test
 * either reuses one computer to build up history or takes a new one to avoid it. Linking is a
 * separate step that works on gain states already in place.
 */
#include "EngineTestSupport.h"

#include "engine/GainComputer.h"

#include <gtest/gtest.h>

using namespace tidewell;

namespace
{
float targetAfterOneBlock (const ParameterSnapshot& p, float a, float b, bool transient = false)
{
    // A new computer has no previous target, so the eightfold limit cannot alter the result and
    // only the snapshot and the two levels count.
    GainComputer computer;
    computer.computeGain (0, a, b, 0.5f, p, false, transient);
    return computer.get (0).targetGain;
}
} // namespace

TEST (GainComputer, QuietPeaksTargetUnity)
{
    auto p = test::neutralSnapshot();
    GainComputer computer;
    // The plain ratio would be 0.005 / 0.8 = 0.00625, a deep cut, but so low a first level gives
    // unity. The previous target keeps its marker value, so a quiet block does not become the
    // starting point for the eightfold limit.
    computer.computeGain (0, 0.005f, 0.8f, 0.5f, p, false, false);
    EXPECT_EQ (computer.get (0).targetGain, 1.0f);
    EXPECT_EQ (computer.get (0).previousTarget, GainComputer::noPreviousTarget);
    EXPECT_FALSE (computer.get (0).attackActive);

    // Coming down to unity from a boost is still an attack in Fraction mode.
    computer.get (0).gainState = 1.5f;
    computer.computeGain (0, 0.005f, 0.8f, 0.5f, p, false, false);
    EXPECT_TRUE (computer.get (0).attackActive);
}

/** Threshold T = 0.5, knee K = 0.25: full ratio above T, blended in (0.375, 0.5), unity below;
    a threshold parameter of 1 leaves only the knee. */
TEST (GainComputer, ThresholdAndSoftKneeShapeTheTarget)
{
    struct Case
    {
        float threshold;
        float a;
        float expected;
    };
    // The second level is 1, so the difference is 1 - a and the full-ratio target is a. Inside the
    // knee the cut is scaled by position: 0.4375 lies halfway, giving 1 - 0.5 * 0.4375 = 0.78125;
    // 0.8 lies a fifth of the way from 0.75 to 1, giving 1 - 0.2 * 0.8 = 0.84.
    const Case cases[] = {
        { 0.5f, 0.4f, 0.4f }, // diff 0.6 above the threshold
        { 0.5f, 0.5625f, 0.78125f }, // diff 0.4375: halfway through the knee
        { 0.5f, 0.7f, 1.0f }, // diff 0.3 below the knee
        { 1.0f, 0.2f, 0.84f }, // diff 0.8 inside the knee (0.75, 1)
        { 1.0f, 0.4f, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto p = test::neutralSnapshot();
        p.thresholdValue = c.threshold;
        p.softKneeValue = 0.25f;
        EXPECT_NEAR (targetAfterOneBlock (p, c.a, 1.0f), c.expected, 1.0e-6f) << c.threshold << ", " << c.a;
    }
}

TEST (GainComputer, ThresholdRisesWithTargetAndTransientsKeepFullDifference)
{
    auto p = test::neutralSnapshot();
    p.thresholdValue = 0.2f;
    p.transientEmphasis = 0.5f;
    GainComputer computer;

    // A factor of 10 lifts the threshold from 0.2 to 1.2, while a factor below 1 does not lower
    // it.
    const std::pair<float, float> targets[] = { { 10.0f, 1.2f }, { 1.0f, 0.2f }, { 0.5f, 0.2f } };

    for (const auto& [targetFactor, expected] : targets)
    {
        p.targetFactor = targetFactor;
        computer.computeGain (0, 0.5f, 0.9f, 0.5f, p, false, false);
        EXPECT_NEAR (computer.getEffectiveThreshold(), expected, 1.0e-6f);
    }

    // Without a transient, emphasis 0.5 shrinks the difference |0.5 - 0.9| = 0.4 to 0.55 of its
    // size; the transient flag on channel 1 keeps all of it.
    EXPECT_NEAR (computer.getLevelDifference (0), 0.4f * 0.55f, 1.0e-6f);
    computer.computeGain (1, 0.5f, 0.9f, 0.5f, p, false, true);
    EXPECT_NEAR (computer.getLevelDifference (1), 0.4f, 1.0e-6f);
}

/** The first target is free; after it, each block's target stays within x8 of the last. */
TEST (GainComputer, TargetMovesAtMostEightfoldPerBlock)
{
    auto p = test::neutralSnapshot();
    GainComputer computer;
    computer.computeGain (0, 1.0f, 0.05f, 0.5f, p, false, false); // ratio 20
    EXPECT_NEAR (computer.get (0).previousTarget, 20.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (computer.get (0).targetGain, 5.0f); // range: "maxGain" 1 allows x5

    // The limit works on the target before the range is applied: 8 * 20 = 160. Counting from the
    // range-limited 5 would stop at 40.
    computer.computeGain (0, 2.0f, 0.0101f, 0.5f, p, false, false); // ratio 198
    EXPECT_NEAR (computer.get (0).previousTarget, 160.0f, 1.0e-3f);

    // The limit holds downward too: 160 / 8 = 20, far above the requested 0.011.
    computer.computeGain (0, 0.011f, 1.0f, 0.5f, p, false, false); // ratio 0.011
    EXPECT_NEAR (computer.get (0).previousTarget, 20.0f, 1.0e-4f);
}

TEST (GainComputer, RangeLimitsCutAndBoost)
{
    struct Case
    {
        float minGain;
        float maxGain;
        float a;
        float b;
        float expected;
    };
    // The range clips the ratio instead of scaling it: 0.2 is raised to the floor of 0.5, and a
    // ratio of 5 is held to 1 + 4 * 0.25 = 2.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.2f, 1.0f, 1.0f }, // no reduction allowed
        { 1.0f, 0.0f, 1.0f, 0.2f, 1.0f }, // no boost allowed
        { 0.5f, 1.0f, 0.2f, 1.0f, 0.5f }, // cut down to half
        { 1.0f, 0.25f, 1.0f, 0.2f, 2.0f }, // boost up to x2
    };

    for (const auto& c : cases)
    {
        auto p = test::neutralSnapshot();
        // The floor is the complement of minGain, so 1 leaves cuts unrestricted and 0 forbids
        // them.
        p.gainFloor = 1.0f - c.minGain;
        p.boostAmount = c.maxGain;
        EXPECT_NEAR (targetAfterOneBlock (p, c.a, c.b), c.expected, 1.0e-5f);
    }
}

/** One block from gain s toward target t in each mode, against the formulas worked by hand. */
TEST (GainComputer, ModesApproachTheTargetTheirOwnWay)
{
    struct Case
    {
        const char* name;
        bool fraction, constant, quadratic, dual;
        float attack, release;
        float s, a, expected;
        bool attacking;
    };
    // Fraction covers a share of the distance, 1 - 0.02 * 0.5 = 0.99, and quadratic uses its
    // square, 1 - 0.5 * 0.25 = 0.875. Constant stops at the target instead of overshooting. With
    // several modes set, dual comes first, then fraction, constant and quadratic. "dual wins"
    // gives the same 0.75 as fraction would, so only its attack flag tells them apart.
    const Case cases[] = {
        { "fraction down", true, false, false, false, 1.0f, 0.0f, 1.0f, 0.5f, 0.99f, true },
        { "fraction up", true, false, false, false, 0.0f, 0.0f, 0.25f, 0.5f, 0.375f, false },
        { "constant down", false, true, false, false, 1.0f, 0.0f, 1.0f, 0.5f, 0.99f, true },
        { "constant lands", false, true, false, false, 1.0f, 0.0f, 0.505f, 0.5f, 0.5f, true },
        { "constant up", false, true, false, false, 0.0f, 0.0f, 0.25f, 0.5f, 0.5f, false },
        { "quadratic down", false, false, true, false, 0.0f, 0.0f, 1.0f, 0.5f, 0.875f, true },
        { "quadratic up", false, false, true, false, 0.0f, 1.0f, 0.25f, 0.5f, 0.25625f, false },
        { "dual release", false, false, false, true, 0.0f, 0.0f, 1.0f, 0.5f, 0.75f, false },
        { "dual attack", false, false, false, true, 1.0f, 0.0f, 0.9f, 0.5f, 0.892f, true },
        { "dual boost release", false, false, false, true, 0.0f, 1.0f, 1.5f, 1.0f, 1.3267f, false },
        { "no mode", false, false, false, false, 0.0f, 0.0f, 0.8f, 0.5f, 0.8f, true },
        { "dual wins", true, true, true, true, 0.0f, 0.0f, 1.0f, 0.5f, 0.75f, false },
        { "fraction before constant", true, true, true, false, 0.0f, 0.0f, 1.0f, 0.5f, 0.75f, true },
        { "constant before quadratic", false, true, true, false, 0.0f, 0.0f, 1.0f, 0.5f, 0.7f, true },
    };

    for (const auto& c : cases)
    {
        auto p = test::neutralSnapshot();
        p.modeFraction = c.fraction;
        p.modeConstant = c.constant;
        p.modeQuadratic = c.quadratic;
        p.modeDual = c.dual;
        p.attackCoeff = mapping::attackCoeffFor (c.attack);
        p.releaseCoeff = mapping::releaseCoeffFor (c.release);

        GainComputer computer;
        // The starting gain must be set before the call, because computeGain moves the stored
        // state in place.
        computer.get (0).gainState = c.s;
        computer.computeGain (0, c.a, 1.0f, 0.5f, p, false, false); // ratio a, far above the threshold
        EXPECT_NEAR (computer.get (0).gainState, c.expected, 1.0e-4f) << c.name;
        EXPECT_EQ (computer.get (0).attackActive, c.attacking) << c.name;
    }
}

TEST (GainComputer, AuditionRatioUsesWindowLevelAndLinkPullsGainsTogether)
{
    auto p = test::neutralSnapshot();
    GainComputer computer;
    // The audition flag swaps the divisor: 0.3 / 0.6 = 0.5, not 0.3 / 0.9.
    computer.computeGain (0, 0.3f, 0.9f, 0.6f, p, true, false);
    EXPECT_NEAR (computer.get (0).targetGain, 0.5f, 1.0e-6f);

    const std::pair<float, float> links[] = { { 0.0f, 0.4f }, { 0.5f, 0.55f }, { 1.0f, 0.7f } };

    for (const auto& [link, expected] : links)
    {
        // Linking overwrites both gains, so each pass restores them. They move toward their mean
        // of 0.7, and the sum stays 1.4: link 0.5 gives 0.55 and 0.85.
        computer.get (0).gainState = 0.4f;
        computer.get (1).gainState = 1.0f;
        computer.linkChannels (link);
        EXPECT_NEAR (computer.get (0).gainState, expected, 1.0e-6f);
        EXPECT_NEAR (computer.get (1).gainState, 1.4f - expected, 1.0e-6f);
    }
}

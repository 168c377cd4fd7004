/*
 * Checks the knob-to-engine conversions one by one through a table, then checks that a refreshed
 * snapshot carries converted values, including settings left at their defaults.
 */
#include "engine/ParameterSnapshot.h"

#include <gtest/gtest.h>

using namespace tidewell;

TEST (ParameterMapping, KnobsMapToEngineUnits)
{
    struct Case
    {
        float (*map) (float);
        float value;
        float expected;
    };
    // The 0.25 row pins the curve between the end points: halfway from 0.1 to 1.0 in a straight
    // line is 0.55, whereas a decibel curve would give about 0.316.
    const Case cases[] = {
        { mapping::targetFactorFor, 0.5f, 1.0f },
        { mapping::targetFactorFor, 0.0f, 0.1f },
        { mapping::targetFactorFor, 1.0f, 10.0f },
        { mapping::targetFactorFor, 0.25f, 0.55f },
        { mapping::attackCoeffFor, 0.0f, 0.5f },
        { mapping::attackCoeffFor, 1.0f, 0.98f },
        { mapping::releaseCoeffFor, 0.0f, 0.5f },
        { mapping::releaseCoeffFor, 1.0f, 0.99f },
        { mapping::transientMultiplierFor, 0.0f, 0.5f },
        { mapping::transientMultiplierFor, 1.0f, 5.0f },
        { mapping::transientMultiplierFor, 0.5f, 2.75f },
        { mapping::decibelKnobGain, 0.5f, 1.0f },
        { mapping::decibelKnobGain, 1.0f, 10.0f },
        { mapping::decibelKnobGain, 0.0f, 0.1f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.map (c.value), c.expected, 1.0e-5f) << "value " << c.value;
}

TEST (ParameterMapping, SnapshotTakesEveryValue)
{
    EngineParameters e;
    e.minGain = 0.25f;
    e.dePumpRelease = 0.75f;
    e.maxGain = 0.6f;
    e.modeDual = true;
    e.auditionDetector = true;

    ParameterSnapshot p;
    p.refresh (e);

    // The floors are complements of their knobs, 1 - 0.25 here and 1 - 0.75 below; inputs other
    // than 0.5 make a missing inversion show.
    EXPECT_FLOAT_EQ (p.gainFloor, 0.75f);
    EXPECT_FLOAT_EQ (p.dePumpFloor, 0.25f);
    EXPECT_FLOAT_EQ (p.boostAmount, 0.6f);
    // e.level is not set above, so changing its default can break this expectation.
    EXPECT_FLOAT_EQ (p.targetFactor, 0.82f);
    EXPECT_TRUE (p.modeDual && p.modeFraction && p.auditionListen);
    // Negative zero compares equal to zero, so it must read as off.
    EXPECT_FALSE (isToggleOn (-0.0f));
    EXPECT_TRUE (isToggleOn (0.01f));
}

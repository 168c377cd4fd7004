// The trace drawing rounds rows and sample positions by truncation, one value at a time and
// four at once; it must agree with the library's floor and ceiling everywhere the drawing can
// reach, the awkward values included.
#include "editor/traces/TraceArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
/** Rounds the value in each lane in turn, the other lanes holding its neighbours. */
void expectLanesAgree (float v)
{
    namespace lanes = tidewell::traceLanes;
    namespace arithmetic = tidewell::traceArithmetic;

    for (int lane = 0; lane < lanes::width; ++lane)
    {
        lanes::Lanes values { v - 0.75f, v + 0.5f, -v, v * 2.0f };
        values[lane] = v;
        const auto floors = arithmetic::floorToInt (values), ceilings = arithmetic::ceilToInt (values);

        for (int i = 0; i < lanes::width; ++i)
        {
            ASSERT_EQ (floors[i], static_cast<int> (std::floor (values[i]))) << values[i];
            ASSERT_EQ (ceilings[i], static_cast<int> (std::ceil (values[i]))) << values[i];
        }
    }
}
} // namespace

TEST (TraceRounding, FloorAndCeilingAgreeWithTheLibraryAcrossTheCanvasAndJustBeyond)
{
    const auto below = [] (float v) { return std::nextafter (v, -std::numeric_limits<float>::infinity()); };
    const auto above = [] (float v) { return std::nextafter (v, std::numeric_limits<float>::infinity()); };
    const float awkward[] { -1.0f, -0.5f, -0.0f, 0.0f, 1.0e-30f, -1.0e-30f, 0.5f, 1.0f, 771.5f, 1544.0f, 4096.0f };

    for (auto value : awkward)
        for (const auto v : { below (value), value, above (value) })
        {
            EXPECT_EQ (tidewell::traceArithmetic::floorToInt (v), static_cast<int> (std::floor (v))) << v;
            EXPECT_EQ (tidewell::traceArithmetic::ceilToInt (v), static_cast<int> (std::ceil (v))) << v;
            expectLanesAgree (v);
        }

    // Every quarter pixel and a little off it, as rows and samples fall.
    for (int step = -8; step <= 4 * 1600; ++step)
        for (const auto v : { static_cast<float> (step) * 0.25f, static_cast<float> (step) * 0.25f + 0.013f })
        {
            ASSERT_EQ (tidewell::traceArithmetic::floorToInt (v), static_cast<int> (std::floor (v))) << v;
            ASSERT_EQ (tidewell::traceArithmetic::ceilToInt (v), static_cast<int> (std::ceil (v))) << v;
            expectLanesAgree (v);
        }
}

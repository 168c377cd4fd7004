// The trace drawing rounds rows and sample positions by truncation; it must agree with the
// library's floor and ceiling everywhere the drawing can reach, the awkward values included.
#include "editor/TraceRounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (TraceRounding, FloorAndCeilingAgreeWithTheLibraryAcrossTheCanvasAndJustBeyond)
{
    const auto below = [] (float v) { return std::nextafter (v, -std::numeric_limits<float>::infinity()); };
    const auto above = [] (float v) { return std::nextafter (v, std::numeric_limits<float>::infinity()); };
    const float awkward[] { -1.0f, -0.5f, -0.0f, 0.0f, 1.0e-30f, -1.0e-30f, 0.5f, 1.0f, 771.5f, 1544.0f, 4096.0f };

    for (auto value : awkward)
        for (const auto v : { below (value), value, above (value) })
        {
            EXPECT_EQ (tidewell::traceRounding::floorToInt (v), static_cast<int> (std::floor (v))) << v;
            EXPECT_EQ (tidewell::traceRounding::ceilToInt (v), static_cast<int> (std::ceil (v))) << v;
        }

    // Every quarter pixel and a little off it, as rows and samples fall.
    for (int step = -8; step <= 4 * 1600; ++step)
        for (const auto v : { static_cast<float> (step) * 0.25f, static_cast<float> (step) * 0.25f + 0.013f })
        {
            ASSERT_EQ (tidewell::traceRounding::floorToInt (v), static_cast<int> (std::floor (v))) << v;
            ASSERT_EQ (tidewell::traceRounding::ceilToInt (v), static_cast<int> (std::ceil (v))) << v;
        }
}

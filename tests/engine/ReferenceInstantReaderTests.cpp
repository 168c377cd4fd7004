#include "engine/ReferenceInstantReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using tidewell::ReferenceInstantReader;

namespace
{
constexpr double referenceRateHz = 48000.0;

/** A tone at the rate from timeline position first on; the instant t = position / rate. */
std::vector<float> tone (double rateHz, double frequencyHz, double phase, std::int64_t first, int numSamples)
{
    std::vector<float> samples (static_cast<std::size_t> (numSamples));

    for (int i = 0; i < numSamples; ++i)
        samples[static_cast<std::size_t> (i)] = static_cast<float> (std::sin (2.0 * M_PI * frequencyHz * static_cast<double> (first + i) / rateHz + phase));

    return samples;
}
} // namespace

/** Only where 48 kHz instants fall between samples, from 44.1 kHz up, is anything read. */
TEST (ReferenceInstantReader, ReadsOnlyWhereTheInstantsFallBetweenSamples)
{
    struct Case
    {
        double rate;
        bool reads;
    };

    for (const auto& c : { Case { 44100.0, true }, Case { 88200.0, true }, Case { 176400.0, true }, Case { 44101.0, true },
                           Case { 22050.0, false }, Case { 32000.0, false }, Case { 8000.0, false },
                           Case { 48000.0, false }, Case { 96000.0, false }, Case { 192000.0, false }, Case { 384000.0, false },
                           Case { 44100.5, false }, Case { 0.0, false } })
        EXPECT_EQ (ReferenceInstantReader::readsAt (c.rate), c.reads) << c.rate;
}

/** Every 48 kHz instant is read on the sample nearest it, with the value a tone has there, at
    any block length and from any timeline position; an instant whose samples after it are
    still to come has its nearest sample's magnitude there, and its own value is returned with
    the block that brings them. */
TEST (ReferenceInstantReader, ReadsEachInstantOnItsNearestSampleWhateverTheBlocks)
{
    struct Case
    {
        double rate;
        double frequencyHz;
        std::int64_t first;
        int blockSamples;
        float tolerance; // linear, of a full-scale tone
    };

    const Case cases[] = {
        { 44100.0, 1000.0, 0, 470, 2.0e-3f },
        { 44100.0, 8000.0, -300, 471, 2.0e-3f },
        { 44100.0, 15000.0, 123456789, 37, 3.0e-3f },
        { 44100.0, 15000.0, 17, 6000, 3.0e-3f },
        { 88200.0, 15000.0, 5, 941, 2.0e-3f },
        { 88200.0, 3000.0, -7, 5, 2.0e-3f },
        { 176400.0, 18000.0, 3, 1500, 2.0e-3f },
        { 44101.0, 12000.0, 99, 470, 4.0e-3f },
    };

    for (const auto& c : cases)
    {
        constexpr int numSamples = 6000;
        constexpr auto halfTaps = ReferenceInstantReader::halfTaps;
        const auto phase = 0.3;
        const auto input = tone (c.rate, c.frequencyHz, phase, c.first, numSamples);
        std::vector<float> kept (input.size(), -1.0f), late;
        ReferenceInstantReader reader;
        reader.prepare (c.rate, 1, c.blockSamples);

        for (int offset = 0; offset < numSamples; offset += c.blockSamples)
        {
            const auto n = std::min (c.blockSamples, numSamples - offset);
            const float* const in[] = { input.data() + offset };
            float* const out[] = { kept.data() + offset };
            float lateValue = -1.0f;
            reader.process (in, out, &lateValue, n, c.first + offset);
            late.push_back (lateValue);
        }

        // What each sample and each block's late value should be, instant by instant.
        std::vector<float> expected (input.size(), 0.0f), expectedLate (late.size(), 0.0f);
        const auto blockOf = [&] (std::int64_t position) { return static_cast<std::size_t> ((position - c.first) / c.blockSamples); };
        const auto samplesPerInstant = c.rate / referenceRateHz;

        for (auto k = static_cast<std::int64_t> (std::floor (static_cast<double> (c.first) / samplesPerInstant)) - 2;; ++k)
        {
            // k * rate / 48000, in whole hertz so that exact ties stay exact.
            const auto scaled = k * static_cast<std::int64_t> (c.rate);
            const auto floorOf = [] (std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && a < 0 ? 1 : 0); };
            const auto before = floorOf (scaled, 48000);
            const auto nearest = floorOf (2 * scaled + 48000, 96000);

            if (nearest >= c.first + numSamples)
                break;

            if (nearest < c.first)
                continue;

            const auto value = static_cast<float> (std::abs (std::sin (2.0 * M_PI * c.frequencyHz * static_cast<double> (k) / referenceRateHz + phase)));
            const auto block = blockOf (nearest);
            const auto blockEnd = c.first + std::min (static_cast<std::int64_t> ((block + 1) * static_cast<std::size_t> (c.blockSamples)), static_cast<std::int64_t> (numSamples)) - 1;
            auto& slot = expected[static_cast<std::size_t> (nearest - c.first)];

            if (before + halfTaps <= blockEnd)
            {
                slot = std::max (slot, value);
            }
            else
            {
                slot = std::max (slot, std::abs (input[static_cast<std::size_t> (nearest - c.first)]));

                // With the block that brings the last sample it needs, if any; an instant whose
                // taps reach before the first sample is not compared.
                const auto arrives = blockOf (before + halfTaps);

                if (before + halfTaps >= c.first + numSamples)
                    continue;

                auto& lateValue = expectedLate[arrives];
                lateValue = before - halfTaps + 1 < c.first ? std::numeric_limits<float>::quiet_NaN() : std::max (lateValue, value);
            }
        }

        // The first instants' taps reach before the first sample, which reads as silence.
        auto worst = 0.0f;

        for (std::size_t i = static_cast<std::size_t> (2 * halfTaps); i < input.size(); ++i)
        {
            ASSERT_EQ (kept[i] > 0.0f, expected[i] > 0.0f) << c.rate << " Hz, sample " << i;
            worst = std::max (worst, std::abs (kept[i] - expected[i]));
        }

        for (std::size_t b = 1; b < late.size(); ++b)
            if (! std::isnan (expectedLate[b]))
                worst = std::max (worst, std::abs (late[b] - expectedLate[b]));

        EXPECT_LT (worst, c.tolerance) << c.rate << " Hz, tone " << c.frequencyHz << " Hz, blocks " << c.blockSamples;
        const auto instantsNearSamples = 0.9 * numSamples * std::min (1.0, referenceRateHz / c.rate);
        EXPECT_GT (static_cast<double> (std::count_if (kept.begin(), kept.end(), [] (float v) { return v > 0.0f; })), instantsNearSamples) << c.rate;
    }
}

/** A block that does not follow on from the last starts the instants afresh: nothing from
    before the jump comes late. Streams side by side are read alike. */
TEST (ReferenceInstantReader, AJumpOnTheTimelineLeavesNothingLate)
{
    ReferenceInstantReader reader;
    reader.prepare (44100.0, 2, 512);
    const auto loud = tone (44100.0, 1000.0, 0.0, 0, 512);
    const std::vector<float> silence (512, 0.0f), quieter (512, 0.0f);
    std::vector<float> kept (512), keptToo (512);
    float* const out[] = { kept.data(), keptToo.data() };
    float late[2] {};
    const auto run = [&] (const std::vector<float>& first, const std::vector<float>& second, std::int64_t position) {
        const float* const in[] = { first.data(), second.data() };
        reader.process (in, out, late, 512, position);
    };

    std::vector<float> half (loud);

    for (auto& x : half)
        x *= 0.5f;

    run (loud, half, 0);

    for (std::size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ (keptToo[i], 0.5f * kept[i]) << i;

    run (silence, quieter, 512);
    EXPECT_GT (late[0], 0.5f);
    EXPECT_FLOAT_EQ (late[1], 0.5f * late[0]);
    run (loud, half, 1024);
    run (silence, quieter, 100000);
    EXPECT_EQ (late[0], 0.0f);
    EXPECT_EQ (late[1], 0.0f);
}

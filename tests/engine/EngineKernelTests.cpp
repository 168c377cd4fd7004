// Every set of engine kernels the machine runs (the baseline's, and AVX2's where it has it)
// must give exactly the values of the plain loops they replace, bit for bit, for any number of
// bins, partitions and samples: a lane left over at the end as much as a full vector, and a
// sample on either side of every comparison.
#include "engine/EngineKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

namespace
{
namespace kernels = tidewell::engineKernels;

/** The kernels the machine runs: the baseline's, and its own choice where that is another. */
std::vector<const kernels::Table*> kernelSets()
{
    // Sets are told apart by address, which relies on both functions returning references to
    // lasting tables. Where the machine's choice is the baseline, the list has one entry and
    // nothing is tested twice.
    std::vector<const kernels::Table*> sets { &kernels::baselineKernels() };

    if (&kernels::kernelsForThisMachine() != sets.front())
        sets.push_back (&kernels::kernelsForThisMachine());

    return sets;
}

const char* nameOf (const kernels::Table* set)
{
    return set == &kernels::baselineKernels() ? "baseline" : "machine's";
}

// The generator is passed by reference and moves on with each call, so the order of calls decides
// the data, and adding a call changes all values drawn after it. A count of zero gives an empty
// vector.
std::vector<float> randomValues (std::size_t count, std::mt19937& random)
{
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> values (count);

    for (auto& v : values)
        v = uniform (random);

    return values;
}

// Compares stricter than == does: 0.0 and -0.0 are equal as numbers but differ in their sign bit,
// so a kernel that loses the sign of a zero fails.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

TEST (EngineKernels, OlderPartitionsSumAsThePlainLoopDoesForAnyNumberOfBinsAndPartitions)
{
    // The bin counts include multiples of eight and counts that leave a remainder. A single
    // partition has no older ones, so its sums must be zero. The newest slot sits at the start,
    // middle and end of the ring to make the history wrap at different points.
    const struct
    {
        int numPartitions, numBins, newest;
    } cases[] = { { 1, 5, 0 }, { 2, 1, 1 }, { 3, 3, 0 }, { 13, 513, 4 }, { 13, 257, 12 }, { 7, 8, 6 }, { 5, 17, 2 }, { 26, 1025, 25 } };

    std::mt19937 random (3);

    for (const auto& c : cases)
    {
        // Spectra lie one after another, numBins values each, with real and imaginary parts in
        // separate arrays. Both channels share one response but have their own history.
        const auto spectra = static_cast<std::size_t> (c.numPartitions * c.numBins);
        const auto hr = randomValues (spectra, random), hi = randomValues (spectra, random);
        const std::array<std::vector<float>, 2> xr { randomValues (spectra, random), randomValues (spectra, random) };
        const std::array<std::vector<float>, 2> xi { randomValues (spectra, random), randomValues (spectra, random) };

        // Partition p of the response with the input p partitions before the newest, in order.
        std::array<std::vector<float>, 2> expectedRe, expectedIm;

        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            expectedRe[ch].assign (static_cast<std::size_t> (c.numBins), 0.0f);
            expectedIm[ch].assign (static_cast<std::size_t> (c.numBins), 0.0f);

            // Partition 0 belongs to the newest input block and is left out; the sum covers the
            // older ones alone.
            for (int p = 1; p < c.numPartitions; ++p)
            {
                // The history is a ring, and adding numPartitions keeps the remainder from going
                // negative. With 13 partitions and newest 4, p = 1 reads slot 3, p = 4 slot 0 and
                // p = 5 wraps to slot 12.
                const auto slot = (c.newest - p + c.numPartitions) % c.numPartitions;

                for (int b = 0; b < c.numBins; ++b)
                {
                    const auto x = static_cast<std::size_t> (slot * c.numBins + b), h = static_cast<std::size_t> (p * c.numBins + b);
                    auto& re = expectedRe[ch][static_cast<std::size_t> (b)];
                    auto& im = expectedIm[ch][static_cast<std::size_t> (b)];
                    // Float sums depend on their order, so a kernel has to add the partitions in
                    // rising p as well. It also has to round as this line does: fusing a
                    // multiplication with its addition on one side alone could change the last
                    // bit.
                    re += xr[ch][x] * hr[h] - xi[ch][x] * hi[h];
                    im += xr[ch][x] * hi[h] + xi[ch][x] * hr[h];
                }
            }
        }

        for (const auto* set : kernelSets())
        {
            std::array<std::vector<float>, 2> re, im;

            for (std::size_t ch = 0; ch < 2; ++ch)
            {
                // The outputs start at 9 so that a kernel that adds to what it finds, or leaves a
                // bin unwritten, is noticed.
                re[ch].assign (static_cast<std::size_t> (c.numBins), 9.0f);
                im[ch].assign (static_cast<std::size_t> (c.numBins), 9.0f);
            }

            set->sumOlderPartitions ({ .responseRe = hr.data(),
                                       .responseIm = hi.data(),
                                       .historyRe = { xr[0].data(), xr[1].data() },
                                       .historyIm = { xi[0].data(), xi[1].data() },
                                       .sumRe = { re[0].data(), re[1].data() },
                                       .sumIm = { im[0].data(), im[1].data() },
                                       .numPartitions = c.numPartitions,
                                       .numBins = c.numBins,
                                       .newest = c.newest });

            for (std::size_t ch = 0; ch < 2; ++ch)
            {
                for (std::size_t b = 0; b < static_cast<std::size_t> (c.numBins); ++b)
                {
                    ASSERT_TRUE (sameBits (re[ch][b], expectedRe[ch][b]))
                        << nameOf (set) << ", " << c.numPartitions << " partitions of " << c.numBins << " bins, channel " << ch << ", bin " << b;
                    ASSERT_TRUE (sameBits (im[ch][b], expectedIm[ch][b]))
                        << nameOf (set) << ", " << c.numPartitions << " partitions of " << c.numBins << " bins, channel " << ch << ", bin " << b;
                }
            }
        }
    }
}

// The expected values come from running each stream alone through the low-pass and then the
// high-pass; the kernel takes all four at once. Samples and final filter states both have to
// match.
TEST (EngineKernels, FourStreamsAreFilteredAsEachAloneThroughBothSectionsInTransposedDirectForm)
{
    // A low-pass and a high-pass near the engine's, and an arbitrary pair with larger states.
    const std::array<float, 5> designs[][2] = {
        { { 0.0029f, 0.0058f, 0.0029f, -1.8403f, 0.8519f }, { 0.9982f, -1.9963f, 0.9982f, -1.9963f, 0.9963f } },
        { { 0.3f, -0.2f, 0.1f, 0.5f, -0.25f }, { 0.7f, 0.4f, -0.3f, -0.6f, 0.3f } },
    };
    std::mt19937 random (5);

    for (const auto& design : designs)
    {
        // No samples at all must leave the states as they were; the odd counts end away from any
        // multiple of four or eight.
        for (const auto numSamples : { 0, 1, 3, 4, 5, 64, 471, 512 })
        {
            std::array<std::vector<float>, 4> input;
            std::array<float, 8> initialLow {}, initialHigh {};

            for (auto& stream : input)
                stream = randomValues (static_cast<std::size_t> (numSamples), random);

            // Each filter keeps two states a stream, stored side by side: stream s uses entries 2
            // * s and 2 * s + 1. They start at differing values, so a kernel that ignores them or
            // mixes up streams gives wrong output from the first sample.
            for (std::size_t k = 0; k < 8; ++k)
            {
                initialLow[k] = 0.1f * static_cast<float> (k) - 0.3f;
                initialHigh[k] = 0.3f - 0.05f * static_cast<float> (k);
            }

            // Each stream alone, as the library's biquad runs it.
            auto expected = input;
            auto expectedLow = initialLow, expectedHigh = initialHigh;

            for (std::size_t s = 0; s < 4; ++s)
            {
                // The order is b0, b1, b2, a1, a2, with a leading denominator coefficient of 1
                // left out.
                const auto [lb0, lb1, lb2, la1, la2] = design[0];
                const auto [hb0, hb1, hb2, ha1, ha2] = design[1];
                auto& l1 = expectedLow[2 * s];
                auto& l2 = expectedLow[2 * s + 1];
                auto& h1 = expectedHigh[2 * s];
                auto& h2 = expectedHigh[2 * s + 1];

                for (auto& x : expected[s])
                {
                    const auto lowOut = x * lb0 + l1;
                    // The first state takes the old second state, so it must be updated before the
                    // second is overwritten. With the second design, x = 1 and empty states,
                    // lowOut is 0.3, l1 becomes -0.2 - 0.15 = -0.35 and l2 becomes 0.1 + 0.075 =
                    // 0.175.
                    l1 = x * lb1 - lowOut * la1 + l2;
                    l2 = x * lb2 - lowOut * la2;
                    // The high-pass reads the low-pass output of the same sample, so the cascade
                    // adds no delay of its own between the sections.
                    const auto highOut = lowOut * hb0 + h1;
                    h1 = lowOut * hb1 - highOut * ha1 + h2;
                    h2 = lowOut * hb2 - highOut * ha2;
                    x = highOut;
                }
            }

            for (const auto* set : kernelSets())
            {
                // The kernel overwrites both samples and states, so each set gets fresh copies;
                // otherwise the second would filter the output of the first.
                auto streams = input;
                auto low = initialLow, high = initialHigh;
                float* const pointers[] = { streams[0].data(), streams[1].data(), streams[2].data(), streams[3].data() };
                set->filterFourStreams (pointers, numSamples, { design[0].data(), design[1].data() }, low.data(), high.data());

                for (std::size_t s = 0; s < 4; ++s)
                    for (std::size_t i = 0; i < static_cast<std::size_t> (numSamples); ++i)
                        ASSERT_TRUE (sameBits (streams[s][i], expected[s][i])) << nameOf (set) << ", " << numSamples << " samples, stream " << s << ", sample " << i;

                for (std::size_t k = 0; k < 8; ++k)
                {
                    // The final states count as much as the samples, since a following block would
                    // continue from them.
                    EXPECT_TRUE (sameBits (low[k], expectedLow[k])) << nameOf (set) << ", " << numSamples << " samples, low-pass state " << k;
                    EXPECT_TRUE (sameBits (high[k], expectedHigh[k])) << nameOf (set) << ", " << numSamples << " samples, high-pass state " << k;
                }
            }
        }
    }
}

TEST (EngineKernels, DePumpKeepsPartOfTheProcessingOnQuietSamplesAsThePlainLoopDoes)
{
    std::mt19937 random (7);
    // Gains up to 2.5 push some products beyond full scale, so the limiting at the end is
    // exercised too.
    std::uniform_real_distribution<float> gain (0.0f, 2.5f);

    for (const auto& [level, floor] : { std::pair { 0.25f, 0.0f }, std::pair { 0.0001f, 0.5f }, std::pair { 1.0f, 0.9f } })
    {
        for (const auto numSamples : { 0, 1, 7, 8, 9, 471, 512 })
        {
            const auto count = static_cast<std::size_t> (numSamples);
            std::vector<float> gains (count), dry = randomValues (count, random);

            for (auto& g : gains)
                g = gain (random);

            // Edges of every case: silence of both signs, the level itself and the limits.
            const float edges[] = { 0.0f, -0.0f, level, -level, 1.0f, -1.0f, 1.5f, -1.5f };

            // A gain of 1 makes the product equal the dry value, so these samples fall exactly on
            // the comparisons. Short blocks take only as many edges as fit: one sample covers just
            // the positive zero.
            for (std::size_t i = 0; i < std::min (count, std::size (edges)); ++i)
            {
                gains[i] = 1.0f;
                dry[i] = edges[i];
            }

            std::vector<float> expected (count);

            for (std::size_t i = 0; i < count; ++i)
            {
                const auto x = dry[i];
                auto y = gains[i] * x;
                auto amount = 1.0f;

                // Below the level, the share of the processed signal falls in a straight line from
                // 1 at the level to the floor near zero. Both comparisons are strict: a product
                // exactly at the level keeps amount 1, and so does a zero of either sign.
                if (y < 0.0f && std::abs (y) < level)
                    amount = (1.0f - floor) * y / -level + floor;
                else if (y > 0.0f && std::abs (y) < level)
                    amount = (1.0f - floor) * y / level + floor;

                // The rest of the share goes to the dry sample. With level 0.25, floor 0, gain 2
                // and x = 0.05, y is 0.1 and amount 0.4, so the result is 0.04 + 0.6 * 0.05 =
                // 0.07.
                y = y * amount + (1.0f - amount) * x;
                expected[i] = y < -1.0f ? -1.0f : std::min (y, 1.0f);
            }

            for (const auto* set : kernelSets())
            {
                std::vector<float> wet (count, 9.0f);
                set->applyWithDePump (gains.data(), dry.data(), wet.data(), numSamples, level, floor);

                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_TRUE (sameBits (wet[i], expected[i])) << nameOf (set) << ", level " << level << ", floor " << floor << ", " << numSamples << " samples, sample " << i;
            }
        }
    }
}

TEST (EngineKernels, InstantsAreInterpolatedAsEachStreamsPlainSumIs)
{
    using Batch = kernels::InstantBatch;
    constexpr int taps = Batch::numTaps;
    constexpr int streams = Batch::numStreams;
    constexpr int numFrames = 600;
    constexpr int numRows = 5;
    std::mt19937 random (3);
    const auto frames = randomValues (static_cast<std::size_t> (numFrames * streams), random);
    // Frames hold one value a stream side by side. Rows are laid out by row, then tap, then
    // stream, and the loop below copies the first stream's coefficient to the others, so all
    // streams share one filter.
    auto rows = randomValues (static_cast<std::size_t> (numRows * taps * streams), random);

    // A row's coefficients come once a stream.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = rows[i - i % streams];

    for (const auto count : { 0, 1, 2, 7, 40 })
    {
        std::vector<int> firstSample (static_cast<std::size_t> (count)), phase (static_cast<std::size_t> (count));

        for (int i = 0; i < count; ++i)
        {
            // The remainder is at most numFrames - taps, so the last tap reads no further than the
            // final frame. Starts jump by 37 frames while the rows are used in turn.
            firstSample[static_cast<std::size_t> (i)] = (i * 37) % (numFrames - taps + 1);
            phase[static_cast<std::size_t> (i)] = i % numRows;
        }

        for (const auto* set : kernelSets())
        {
            std::vector<float> magnitudes (static_cast<std::size_t> (count * streams), 9.0f);
            set->interpolateInstants ({ frames.data(), rows.data(), firstSample.data(), phase.data(), count, magnitudes.data() });

            for (int i = 0; i < count; ++i)
            {
                for (int s = 0; s < streams; ++s)
                {
                    // The taps are spread over eight partial sums by t % 8, which are then added
                    // in pairs. A single running total would round differently, so this grouping
                    // is part of the result that has to match bit for bit.
                    float sums[8] {};

                    for (int t = 0; t < taps; ++t)
                        sums[t % 8] += rows[static_cast<std::size_t> ((phase[static_cast<std::size_t> (i)] * taps + t) * streams + s)]
                            * frames[static_cast<std::size_t> ((firstSample[static_cast<std::size_t> (i)] + t) * streams + s)];

                    // The sign is dropped only after the whole sum is formed, so taps of opposite
                    // sign can still cancel.
                    const auto expected = std::abs (((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7])));
                    ASSERT_TRUE (sameBits (magnitudes[static_cast<std::size_t> (i * streams + s)], expected)) << nameOf (set) << ", instant " << i << ", stream " << s;
                }
            }
        }
    }
}

TEST (EngineKernels, SwellAmountsFollowTheRiseAndTheReturnAsThePlainFormulaDoes)
{
    constexpr float returnPhase = 0.95f;
    // This is 1 - 0.95f in float arithmetic: 0.95f lies slightly under 0.95, so the difference
    // lies slightly over 0.05. With it the return would reach zero exactly at phase 1.
    constexpr float returnSpan = 0.0500000119f;

    for (const auto start : { 0.0f, 0.4f, 0.8f })
    {
        // The smoothstep stays at zero until it passes start and is then stretched to end at 1.
        // With start 0.4, phase 0.25 gives 0.156 and so 0, while phase 0.5 gives (0.5 - 0.4) /
        // 0.6, about 0.167.
        const auto riseAt = [start] (float phase) {
            const auto smoothstep = (3.0f - 2.0f * phase) * phase * phase;
            return std::max (0.0f, (smoothstep - start) / (1.0f - start));
        };
        // The return sets out from the height the rise has reached at that phase, so the curve has
        // no step where the two parts meet.
        const auto onReturn = riseAt (returnPhase);

        for (const auto numSamples : { 1, 7, 8, 9, 471, 512 })
        {
            // Phases across the beat, with the edges of both parts among them.
            std::vector<float> phases (static_cast<std::size_t> (numSamples));

            for (std::size_t i = 0; i < phases.size(); ++i)
                phases[i] = static_cast<float> (i) / static_cast<float> (phases.size());

            // returnPhase itself already belongs to the return, while the float just below it
            // still belongs to the rise. The float just below 1 is the last phase of a beat.
            const float edges[] = { 0.0f, returnPhase, std::nextafter (returnPhase, 0.0f), std::nextafter (1.0f, 0.0f), 0.5f, 0.25f, 0.75f };

            for (std::size_t i = 0; i < std::min (phases.size(), std::size (edges)); ++i)
                phases[i] = edges[i];

            for (const auto* set : kernelSets())
            {
                // Phases go in and amounts come out of the same array, so the original phases are
                // kept apart for the comparison.
                auto amounts = phases;
                set->swellAmounts (amounts.data(), numSamples, { start, returnPhase, returnSpan, onReturn });

                for (std::size_t i = 0; i < phases.size(); ++i)
                {
                    const auto phase = phases[i];
                    // The return is a straight line down: phase 0.975 gives about half of
                    // onReturn.
                    const auto expected = phase >= returnPhase ? onReturn * (1.0f - (phase - returnPhase) / returnSpan) : riseAt (phase);
                    ASSERT_TRUE (sameBits (amounts[i], expected)) << nameOf (set) << ", start " << start << ", " << numSamples << " samples, phase " << phase;
                }
            }
        }
    }
}

TEST (EngineKernels, TheMachinesChoiceIsMadeOnceAndIsASetItRuns)
{
    const auto& chosen = kernels::kernelsForThisMachine();
    // The addresses are compared, not the contents: repeated calls have to return the very same
    // table.
    EXPECT_EQ (&chosen, &kernels::kernelsForThisMachine());
#if defined(__x86_64__) || defined(__i386__)
    // The processor is asked at run time, so one x86 build may expect either table. Elsewhere the
    // AVX2 table is not referred to at all, and the baseline is the only valid choice.
    EXPECT_EQ (&chosen, __builtin_cpu_supports ("avx2") ? &kernels::avx2Kernels() : &kernels::baselineKernels());
#else
    EXPECT_EQ (&chosen, &kernels::baselineKernels());
#endif
}

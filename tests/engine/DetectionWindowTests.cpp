#include "EngineTestSupport.h"

#include "engine/DetectionWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace tidewell;

namespace
{
ParameterSnapshot windowSnapshot (bool useBpm, float transEmph, float softKnee)
{
    auto p = test::neutralSnapshot();
    p.useBpm = useBpm;
    p.transientEmphasis = transEmph;
    p.softKneeValue = softKnee;
    return p;
}
} // namespace

TEST (DetectionWindows, SubdivisionIsNearestPowerOfTwoTiesToSmaller)
{
    const std::pair<float, int> cases[] = { { 0.5f, 4 }, { 0.2f, 2 }, { 0.75f, 4 }, { 0.0f, 1 }, { 1.0f, 8 }, { 0.1875f, 1 }, { 0.375f, 2 }, { 0.9f, 8 } };

    for (const auto& [threshRes, expected] : cases)
        EXPECT_EQ (DetectionWindows::subdivisionsFor (threshRes), expected) << threshRes;
}

/** Without tempo a window restarts when its counter passes W, 32 samples (threshRes 1) to
    5120 (threshRes 0) at 48 kHz: it lasts floor (W) + 1 samples there, 0.69 to 106.7 ms at
    every rate. */
TEST (DetectionWindows, WindowLengthWithoutTempoIsATime)
{
    const struct
    {
        float threshRes;
        double sampleRate;
        double periodSamples;
    } cases[] = {
        { 1.0f, 48000.0, 33.0 },
        { 0.0f, 48000.0, 5121.0 },
        { 0.5f, 48000.0, 2577.0 },
        { 0.9f, 48000.0, 541.0 },
        { 1.0f, 96000.0, 66.0 },
        { 0.0f, 96000.0, 10242.0 },
        { 1.0f, 44100.0, 30.31875 },
        { 0.0f, 44100.0, 4704.91875 },
        { 0.0f, 22050.0, 2352.459375 },
    };

    EXPECT_FLOAT_EQ (DetectionWindows::windowLengthSamples (0.5f), 2576.0f);

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (DetectionWindows::windowPeriodSamples (c.threshRes, c.sampleRate), c.periodSamples) << c.threshRes << " at " << c.sampleRate;
}

/** Without tempo a window restarts once its counter passes W: every W + 1 samples at 48 kHz,
    and at every rate on the sample nearest the same instants, without drifting from them. */
TEST (DetectionWindows, RestartsEveryWindowLengthWithoutTempo)
{
    const struct
    {
        double sampleRate;
        float threshRes;
    } cases[] = { { 48000.0, 1.0f }, { 48000.0, 0.9f }, { 44100.0, 1.0f }, { 44100.0, 0.9f }, { 96000.0, 1.0f }, { 22050.0, 0.95f }, { 88200.0, 0.7f } };

    for (const auto& c : cases)
    {
        DetectionWindows windows;
        windows.prepare (c.sampleRate);
        const auto p = windowSnapshot (false, 0.0f, 0.0f);
        const auto period = DetectionWindows::windowPeriodSamples (c.threshRes, c.sampleRate);
        const float silence = 0.0f;
        int restarts = 0;

        for (long sample = 0; sample < 200000; ++sample)
        {
            windows.process (0, &silence, &silence, 1, 999.0, c.threshRes, p, false);

            if (windows.get (0).counterSamples == 0)
            {
                // The k-th restart ends k periods after the first sample began.
                ++restarts;
                const auto instant = static_cast<double> (restarts) * period - 1.0;
                ASSERT_LE (std::abs (static_cast<double> (sample) - instant), 0.5) << "threshRes " << c.threshRes << " at " << c.sampleRate << ", restart " << restarts;
            }
        }

        EXPECT_EQ (restarts, static_cast<int> (std::floor ((200000.0 + 1.0) / period))) << c.threshRes << " at " << c.sampleRate;
    }
}

/** Longer blocks take the same restarts as single samples. */
TEST (DetectionWindows, RestartsDoNotDependOnTheBlockLength)
{
    for (const auto sampleRate : { 48000.0, 44100.0, 96000.0 })
    {
        constexpr int blockSamples = 512;
        const std::vector<float> silence (blockSamples, 0.0f);
        DetectionWindows single, blocks;
        single.prepare (sampleRate);
        blocks.prepare (sampleRate);
        const auto p = windowSnapshot (false, 0.0f, 0.0f);

        for (long block = 0; block < 60; ++block)
        {
            for (int i = 0; i < blockSamples; ++i)
                single.process (0, silence.data(), silence.data(), 1, 999.0, 0.0f, p, false);

            blocks.process (0, silence.data(), silence.data(), blockSamples, 999.0, 0.0f, p, false);
            ASSERT_EQ (blocks.get (0).counterSamples, single.get (0).counterSamples) << sampleRate << " Hz, block " << block;
        }
    }
}

/** A restart at a block's first sample that is not a boundary on time (a transient) starts
    the next window as late as the block starts against its 48 kHz instant, so the next
    boundary falls on the sample nearest its instant. */
TEST (DetectionWindows, ARestartAtABlockStartKeepsToTheBlocksInstant)
{
    const struct
    {
        double lateSamples;
        int expectedDue; // samples from the restart to the next one
    } cases[] = { { 0.0, 2368 }, { 0.3, 2367 }, { -0.45, 2368 }, { 0.49, 2367 } }; // period 2367.62 at 44.1 kHz

    for (const auto& c : cases)
    {
        DetectionWindows windows;
        windows.prepare (44100.0);
        const auto p = windowSnapshot (false, 0.5f, 0.0f);
        const auto threshRes = 1.0f - (2576.0f - 32.0f) / (5120.0f - 32.0f); // W = 2576 at 48 kHz
        ASSERT_NEAR (DetectionWindows::windowPeriodSamples (threshRes, 44100.0), 2577.0 * 0.91875, 1.0e-6);
        std::vector<float> silence (4000, 0.0f);

        windows.process (0, silence.data(), silence.data(), 100, 999.0, threshRes, p, false);
        windows.setBlockStartLateSamples (c.lateSamples);
        windows.process (0, silence.data(), silence.data(), 1, 999.0, threshRes, p, true);
        ASSERT_EQ (windows.get (0).counterSamples, 0);
        windows.setBlockStartLateSamples (0.0);

        int samples = 0;

        do
        {
            windows.process (0, silence.data(), silence.data(), 1, 999.0, threshRes, p, false);
            ++samples;
        } while (windows.get (0).counterSamples != 0 && samples < 4000);

        EXPECT_EQ (samples, c.expectedDue) << "late " << c.lateSamples;
    }
}

/** "transEmph" 1 with the knee off: only transients restart, once per transient. */
TEST (DetectionWindows, OnlyTransientsRestartAtFullEmphasisWithKneeOff)
{
    DetectionWindows windows;
    const auto p = windowSnapshot (false, 1.0f, 0.0f);
    const std::vector<float> silence (100, 0.0f);
    const std::pair<bool, int> blocks[] = { { false, 100 }, { false, 200 }, { true, 99 }, { true, 199 }, { false, 299 }, { true, 99 } };

    for (const auto& [transient, expectedCounter] : blocks)
    {
        windows.process (0, silence.data(), silence.data(), 100, 999.0, 1.0f, p, transient);
        EXPECT_EQ (windows.get (0).counterSamples, expectedCounter);
    }
}

/** With tempo, a new subdivision restarts on the block's first sample; a restart keeps 5 %
    of the peaks; the window level follows the mean detector level of restarted blocks. */
TEST (DetectionWindows, TempoRestartsDecayPeaksAndUpdateLevel)
{
    DetectionWindows windows;
    auto p = windowSnapshot (true, 0.0f, 0.0f);
    p.releaseCoeff = 0.5f;

    std::vector<float> loud (100, 0.8f), quiet (100, 0.2f), reference (100, -0.5f), silence (100, 0.0f);

    windows.process (0, loud.data(), reference.data(), 100, 0.1, 0.5f, p, false); // subdivision 0: no restart
    EXPECT_EQ (windows.get (0).counterSamples, 100);
    EXPECT_FLOAT_EQ (windows.get (0).peakDetector, 0.8f);
    EXPECT_FLOAT_EQ (windows.get (0).level, 0.5f);

    windows.process (0, silence.data(), silence.data(), 100, 0.3, 0.5f, p, false); // subdivision 1
    EXPECT_EQ (windows.get (0).counterSamples, 99);
    EXPECT_FLOAT_EQ (windows.get (0).peakDetector, 0.04f);
    EXPECT_FLOAT_EQ (windows.get (0).peakReference, 0.025f);

    windows.process (0, loud.data(), reference.data(), 100, 0.6, 0.5f, p, false); // subdivision 2: mean 0.8 rises at once
    EXPECT_FLOAT_EQ (windows.get (0).level, 0.8f);

    windows.process (0, quiet.data(), reference.data(), 100, 0.6, 0.5f, p, false); // same subdivision
    EXPECT_FLOAT_EQ (windows.get (0).level, 0.8f);
    EXPECT_EQ (windows.get (0).counterSamples, 199);

    windows.process (0, quiet.data(), reference.data(), 100, 999.0, 0.5f, p, false); // falls with w = 0.74
    EXPECT_NEAR (windows.get (0).level, 0.2f * 0.26f + 0.74f * 0.8f, 1.0e-6f);

    windows.process (0, quiet.data(), reference.data(), 100, 999.0, 0.5f, p, false); // no position: no new restart
    EXPECT_EQ (windows.get (0).counterSamples, 199);
}

/** Without tempo, a transient that holds the window longer than W must not stop the
    restarts: the window restarts on the sample after the flag ends (or at W + 1 if the flag
    ended earlier) and every W + 1 samples from then on. */
TEST (DetectionWindows, RestartsResumeAfterATransientLongerThanTheWindow)
{
    struct Case
    {
        float threshRes;
        int blockSamples;
        int flagBlocks;
    };
    const Case cases[] = {
        { 0.5f, 256, 11 }, // W 2576, flag 2816: the hold outlasts the window
        { 0.5f, 256, 10 }, // W 2576, flag 2560: released just before the boundary
        { 0.9f, 512, 2 }, // W 540.8
        { 0.0f, 64, 90 }, // W 5120, flag 5760
        { 1.0f, 512, 1 }, // W 32
        { 0.3f, 512, 3 }, // W 3593.6, flag far shorter
    };

    for (const auto& c : cases)
    {
        DetectionWindows windows;
        const auto p = windowSnapshot (false, 0.5f, 0.25f);
        const std::vector<float> silence (static_cast<size_t> (c.blockSamples), 0.0f);
        const auto period = static_cast<long> (std::floor (DetectionWindows::windowLengthSamples (c.threshRes))) + 1;
        const auto flagEnd = static_cast<long> (c.flagBlocks) * c.blockSamples;

        // The transient restarts the window on sample 0; the next restart comes right after
        // the flag if the window has already run out, else when it runs out.
        const auto secondRestart = flagEnd > period - 1 ? flagEnd + 1 : period;

        for (long block = 0; block < 200; ++block)
        {
            windows.process (0, silence.data(), silence.data(), c.blockSamples, 999.0, c.threshRes, p, block < c.flagBlocks);

            const auto last = block * c.blockSamples + c.blockSamples - 1;
            const auto expected = last < secondRestart ? last : (last - secondRestart) % period;
            ASSERT_EQ (windows.get (0).counterSamples, expected)
                << "threshRes " << c.threshRes << ", N " << c.blockSamples << ", flag blocks " << c.flagBlocks << ", block " << block;
        }
    }
}

/** At whole multiples of 48 kHz only the samples on the input timeline's 48 kHz grid count
    toward a held peak; at every other rate all of them do. */
TEST (DetectionWindows, PeaksAreReadOnThe48kHzGridAtItsMultiples)
{
    struct Case
    {
        double rate;
        std::int64_t firstPosition;
        bool keeps;
        std::vector<int> keptIndices; // of the first eight samples
    };

    const Case cases[] = {
        { 44100.0, 0, false, {} },
        { 48000.0, 0, false, {} },
        { 88200.0, 0, false, {} },
        { 96000.0, 0, true, { 0, 2, 4, 6 } },
        { 96000.0, 1025, true, { 1, 3, 5, 7 } },
        { 96000.0, -3, true, { 1, 3, 5, 7 } },
        { 192000.0, 6, true, { 2, 6 } },
        { 384000.0, 8, true, { 0 } },
    };

    for (const auto& c : cases)
    {
        const std::vector<float> samples { 1.0f, -2.0f, 3.0f, -4.0f, 5.0f, -6.0f, 7.0f, -8.0f };
        std::vector<float> kept (samples.size(), 99.0f);
        const auto keeps = DetectionWindows::keepReferenceInstants (samples.data(), kept.data(), static_cast<int> (samples.size()), c.firstPosition, c.rate);
        ASSERT_EQ (keeps, c.keeps) << c.rate;

        if (! keeps)
            continue;

        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            const auto isKept = std::find (c.keptIndices.begin(), c.keptIndices.end(), static_cast<int> (i)) != c.keptIndices.end();
            EXPECT_EQ (kept[i], isKept ? samples[i] : 0.0f) << c.rate << " Hz from " << c.firstPosition << ", sample " << i;
        }
    }
}

/** The peaks come from the streams given for them, the window's mean level from the detector. */
TEST (DetectionWindows, PeaksComeFromThePeakStreamsAndTheLevelFromTheDetector)
{
    const auto p = windowSnapshot (false, 0.0f, 0.0f);
    DetectionWindows windows;
    windows.prepare (96000.0);
    const std::vector<float> detector { 0.5f, 0.9f, 0.5f, 0.9f };
    const std::vector<float> peakDetector { 0.5f, 0.0f, 0.5f, 0.0f };
    const std::vector<float> peakReference { 0.25f, 0.0f, 0.25f, 0.0f };
    windows.process (0, detector.data(), peakDetector.data(), peakReference.data(), 4, 0.0, 0.0f, p, false);

    EXPECT_FLOAT_EQ (windows.get (0).peakDetector, 0.5f);
    EXPECT_FLOAT_EQ (windows.get (0).peakReference, 0.25f);
    EXPECT_FLOAT_EQ (windows.get (0).sumAbs, 2.8f);
}

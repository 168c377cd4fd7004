// tidewell-render --loudness / --true-peak, end to end: files finished to every named target,
// measured as written by libebur128 and, in one test, by a reference computation.
#include "FinishingMaterial.h"
#include "SoundFiles.h"
#include "ToolFolderTest.h"
#include "ToolProcess.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <thread>

namespace tidewell::test
{
namespace
{
constexpr int usageExit = 2;
constexpr double materialSeconds = 24.0;
// 10 * log10 (2), the gain from doubling the power. A mono file aimed at -16 LUFS is therefore
// expected to read about -19.01 as a single channel.
constexpr double dualMonoDb = 3.0103; // a mono signal played on both channels reads this much louder

class Finishing : public ToolFolderTest
{
};

// Keeps samples 0, 2, 4 and so on of interleaved stereo. Taking one channel rather than a mix
// keeps the square-wave bursts, which have opposite signs left and right and would cancel in a
// sum.
std::vector<float> onlyLeftChannel (const std::vector<float>& stereo)
{
    std::vector<float> mono (stereo.size() / 2);

    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = stereo[2 * i];

    return mono;
}

// Levels each material once without a target, as a baseline, then finishes the same input to each
// named target with the same settings. Outputs are read back from disk, so the figures include the
// writing.
TEST_F (Finishing, EveryNamedTargetIsMetOnMaterialOfVeryDifferentDynamics)
{
    const auto materials = finishingMaterials (materialSeconds);

    for (std::size_t m = 0; m < materials.size(); ++m)
    {
        const auto& material = materials[m];
        // These names are repeated in the leftovers check below, so a fifth material needs in4.wav
        // added there.
        const auto input = path ("in" + std::to_string (m) + ".wav");
        writeSound (input, material.sound);

        // The leveled file as it is without finishing: the loudness range to keep.
        auto leveledArguments = material.settings;
        // Float depth keeps the rounding and clipping of an integer format out of the baseline.
        leveledArguments.insert (leveledArguments.end(), { "--depth", "float", "-q", input, path ("leveled.wav") });
        const auto leveledRun = render (leveledArguments);
        ASSERT_EQ (leveledRun.exitCode, 0) << leveledRun.standardError;
        const auto leveled = measureWithEbur128 (readSound (path ("leveled.wav")));
        ASSERT_TRUE (leveled.integratedLufs.has_value()) << material.name;

        for (const auto& target : namedTargets)
        {
            const auto label = material.name + " at " + target.name;
            const auto output = path ("finished.wav");
            auto arguments = material.settings;
            arguments.insert (arguments.end(), { "--loudness", target.name, "-q", input, output });
            const auto run = render (arguments);
            ASSERT_EQ (run.exitCode, 0) << label << ": " << run.standardError;

            const auto finished = measureWithEbur128 (readSound (output));
            ASSERT_TRUE (finished.integratedLufs.has_value()) << label;
            EXPECT_NEAR (*finished.integratedLufs, target.lufs, 0.2) << label;
            EXPECT_LE (finished.truePeakDb, target.ceilingDb) << label;

            // Finishing never undoes the leveling: the loudness range does not widen. (Where
            // the limiter has much to do, catching the onsets the rider let through narrows it.)
            ASSERT_TRUE (leveled.rangeLu && finished.rangeLu) << label;
            EXPECT_LE (*finished.rangeLu, *leveled.rangeLu + 0.5) << label;

            // Nothing but the input, the leveled reference and the output in the folder.
            EXPECT_EQ (leftovers ({ "in0.wav", "in1.wav", "in2.wav", "in3.wav", "leveled.wav", "finished.wav" }).joinIntoString (" "), "") << label;
        }
    }
}

TEST_F (Finishing, EveryRateAndMonoAreFinishedToTheTarget)
{
    // Above 96 kHz the meters oversample less than the limiter's detector; a mono file is
    // finished to the named target as it is heard on two speakers, which is 3.01 dB under
    // the target measured as the one channel it is.
    const struct
    {
        int rate, channels;
    } cases[] = { { 44100, 1 }, { 88200, 2 }, { 96000, 2 }, { 96000, 1 }, { 192000, 2 } };

    for (const auto& c : cases)
    {
        // The material is generated again at each rate, not resampled. Twelve seconds hold all
        // three kinds of burst, which take turns over 9 s, and the first kind once more.
        const auto materials = finishingMaterials (12.0, c.rate);

        for (const auto* material : { &materials[0], &materials[3] })
        {
            auto sound = material->sound;

            // The channel count and the samples change together: with one channel and half the
            // samples, the frame count stays the same and can be compared below.
            if (c.channels == 1)
                sound = Sound { 1, c.rate, sound.format, onlyLeftChannel (sound.samples) };

            const auto label = material->name + " at " + std::to_string (c.rate) + " Hz, " + std::to_string (c.channels) + " channel(s)";
            writeSound (path ("in.wav"), sound);
            auto arguments = material->settings;
            arguments.insert (arguments.end(), { "--loudness", "podcast", "-q", path ("in.wav"), path ("out.wav") });
            const auto run = render (arguments);
            ASSERT_EQ (run.exitCode, 0) << label << ": " << run.standardError;

            const auto written = readSound (path ("out.wav"));
            EXPECT_EQ (written.sampleRate, c.rate) << label;
            EXPECT_EQ (written.channels, c.channels) << label;
            EXPECT_EQ (written.frames(), sound.frames()) << label;

            const auto finished = measureWithEbur128 (written);
            ASSERT_TRUE (finished.integratedLufs.has_value()) << label;
            EXPECT_NEAR (*finished.integratedLufs, c.channels == 1 ? -16.0 - dualMonoDb : -16.0, 0.2) << label;
            EXPECT_LE (finished.truePeakDb, -1.0) << label;
        }
    }
}

TEST_F (Finishing, TheForecastOfTheLimiterLetsOnePassWriteEveryNamedTarget)
{
    const auto materials = finishingMaterials (materialSeconds);

    for (std::size_t m = 0; m < materials.size(); ++m)
    {
        const auto input = path ("in" + std::to_string (m) + ".wav");
        writeSound (input, materials[m].sound);

        for (const auto& target : namedTargets)
        {
            const auto label = materials[m].name + " at " + target.name;
            auto arguments = materials[m].settings;
            // Leaves out -q, because the summary on standard output is what shows the number of
            // passes.
            arguments.insert (arguments.end(), { "--loudness", target.name, input, path ("finished.wav") });
            const auto run = render (arguments);
            ASSERT_EQ (run.exitCode, 0) << label << ": " << run.standardError;

            // A second pass shows in the summary as "(2 passes)".
            EXPECT_NE (run.standardOutput.find ("finishing gain"), std::string::npos) << label;
            // The check for the finishing gain shows that a summary was printed at all; without
            // it, empty output would pass this one.
            EXPECT_EQ (run.standardOutput.find ("passes)"), std::string::npos) << label << ":\n"
                                                                               << run.standardOutput;
        }
    }
}

TEST_F (Finishing, AnIndependentMeterAgreesThatTheTargetIsMet)
{
    // Index 1 is the music, which the preset and tempo spelled out below belong to. It has to keep
    // the default 48 kHz, the rate that the coefficients in referenceIntegratedLoudness hold for.
    const auto material = finishingMaterials (materialSeconds)[1];
    writeSound (path ("in.wav"), material.sound);

    for (const auto& target : namedTargets)
    {
        const auto run = render ({ "--preset", "music", "--bpm", "120", "--loudness", target.name, "-q", path ("in.wav"), path ("out.wav") });
        ASSERT_EQ (run.exitCode, 0) << target.name << ": " << run.standardError;

        const auto reference = referenceIntegratedLoudness (readSound (path ("out.wav")));
        ASSERT_TRUE (reference.has_value()) << target.name;
        EXPECT_NEAR (*reference, target.lufs, 0.2) << target.name;
    }
}

TEST_F (Finishing, NumbersAndCeilingsWorkAloneAndTogether)
{
    const auto material = finishingMaterials (materialSeconds)[3];
    writeSound (path ("in.wav"), material.sound);
    // Measured on the input, not on a leveled file, so the 1.5 LU allowed at the end has to cover
    // the leveling too.
    const auto before = measureWithEbur128 (material.sound);

    // The first case names no ceiling and is still held to -1 dB. The third gives the ceiling
    // before the loudness, to show that the order of the options does not matter.
    const struct
    {
        std::vector<std::string> options;
        std::optional<double> lufs; // absent: the leveled loudness is kept
        double ceilingDb;
    } cases[] = {
        { { "--loudness", "-18.5" }, -18.5, -1.0 },
        { { "--loudness", "-20", "--true-peak", "-3" }, -20.0, -3.0 },
        { { "--true-peak", "-2", "--loudness", "podcast" }, -16.0, -2.0 },
        { { "--true-peak", "-6" }, std::nullopt, -6.0 },
    };

    for (const auto& c : cases)
    {
        auto arguments = c.options;
        arguments.insert (arguments.end(), { "-q", path ("in.wav"), path ("out.wav") });
        const auto run = render (arguments);
        ASSERT_EQ (run.exitCode, 0) << c.options[1] << ": " << run.standardError;

        const auto finished = measureWithEbur128 (readSound (path ("out.wav")));
        EXPECT_LE (finished.truePeakDb, c.ceilingDb) << c.options[1];

        if (c.lufs)
        {
            EXPECT_NEAR (*finished.integratedLufs, *c.lufs, 0.2) << c.options[1];
        }
        else // a ceiling alone lowers the peaks, not the level: the loudness moves little
        {
            EXPECT_NEAR (*finished.integratedLufs, *before.integratedLufs, 1.5) << c.options[1];
        }
    }
}

// Two ways of having no loudness to measure: three seconds of zeros, and 14400 frames, 0.3 s,
// shorter than the 400 ms block that integrated loudness is built from. The run must still
// succeed, give notice in one line and write the same samples as a run without finishing options.
TEST_F (Finishing, SilenceAndFilesTooShortToMeasureAreWrittenWithoutALoudnessGain)
{
    const struct
    {
        const char* name;
        Sound sound;
    } cases[] = {
        { "digital silence", Sound { 2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, std::vector<float> (48000 * 2 * 3, 0.0f) } },
        { "0.3 s of noise", steppedNoise (2, 48000, 14400, SF_FORMAT_WAV | SF_FORMAT_FLOAT) },
    };

    for (const auto& c : cases)
    {
        writeSound (path ("in.wav"), c.sound);
        const auto plain = render ({ "-q", path ("in.wav"), path ("plain.wav") });
        ASSERT_EQ (plain.exitCode, 0) << c.name << ": " << plain.standardError;

        // The ceiling is high enough for these to pass the limiter untouched.
        const auto run = render ({ "--loudness", "podcast", "--true-peak", "0", "-q", path ("in.wav"), path ("out.wav") });
        ASSERT_EQ (run.exitCode, 0) << c.name << ": " << run.standardError;
        EXPECT_NE (run.standardError.find ("too short or too quiet to measure"), std::string::npos) << c.name << ": " << run.standardError;
        // One newline means one line: the notice is expected although -q is given, and with no
        // second warning beside it.
        EXPECT_EQ (std::count (run.standardError.begin(), run.standardError.end(), '\n'), 1) << run.standardError;
        EXPECT_TRUE (readSound (path ("out.wav")).samples == readSound (path ("plain.wav")).samples) << c.name;
    }
}

// Renders the same input with and without a ceiling and takes the difference between the two
// outputs as the dither. This works only if the limiter stays idle: the sine peaks at 300 / 32768,
// about -41 dB, far below the -1 dB ceiling.
TEST_F (Finishing, SixteenBitOutputIsDitheredByAtMostOneStep)
{
    // A quiet 16-bit sine under the ceiling: without dither it would come back unchanged.
    Sound quiet { 2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {} };

    // Rounding to whole steps before dividing by 32768 gives values that 16 bits hold exactly, so
    // a plain run can return them unchanged.
    for (int n = 0; n < 48000 * 2; ++n)
        for (int ch = 0; ch < 2; ++ch)
            quiet.samples.push_back (std::round (static_cast<float> (300.0 * std::sin (n * 0.05))) / 32768.0f);

    writeSound (path ("in.wav"), quiet);
    ASSERT_EQ (render ({ "--set", "mix=0", "-q", path ("in.wav"), path ("plain.wav") }).exitCode, 0);
    const auto run = render ({ "--set", "mix=0", "--true-peak", "-1", "-q", path ("in.wav"), path ("out.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.standardError;

    const auto plain = readSound (path ("plain.wav"));
    const auto dithered = readSound (path ("out.wav"));
    // The step arithmetic below holds only for 16-bit output; a wider format would allow fractions
    // of a step.
    ASSERT_EQ (dithered.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    ASSERT_EQ (dithered.samples.size(), plain.samples.size());
    EXPECT_EQ (plain.samples, readSound (path ("in.wav")).samples);

    double sum = 0.0;
    long long changed = 0;

    for (std::size_t i = 0; i < plain.samples.size(); ++i)
    {
        // One 16-bit step is 1 / 32768, so 299 / 32768 against 300 / 32768 gives -1.
        const auto steps = (dithered.samples[i] - plain.samples[i]) * 32768.0f;
        ASSERT_LE (std::abs (steps), 1.0f) << i;
        sum += static_cast<double> (steps);
        changed += steps != 0.0f ? 1 : 0;
    }

    // Triangular noise of one step either way moves about a quarter of the samples by one
    // step (rounding takes the rest back), evenly up and down.
    const auto share = static_cast<double> (changed) / static_cast<double> (plain.samples.size());
    // Noise with a triangular spread from -1 to 1 step is beyond half a step, where rounding moves
    // the sample, with a probability of 2 * (0.5 * 0.5 / 2) = 0.25. The limits leave 0.10 on
    // either side; even noise of half a step either way would fall below the lower one.
    EXPECT_GT (share, 0.15);
    EXPECT_LT (share, 0.35);
    // A lasting offset would show here. Over 192000 samples, chance alone moves the mean by about
    // 0.001 step, so 0.01 leaves room.
    EXPECT_LT (std::abs (sum / static_cast<double> (plain.samples.size())), 0.01);
}

TEST_F (Finishing, BadTargetsAreUsageErrorsAndLeaveNoFile)
{
    writeSound (path ("in.wav"), steppedNoise (2, 48000, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));

    // -80 and -4 lie beyond the two ends of the loudness range. A word that names no target and a
    // number with a unit attached get different messages. The last case pairs a valid loudness
    // with a ceiling out of range: one good option must not let the other through.
    const struct
    {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        { { "--loudness", "-80" }, "--loudness must be between -70 and -5" },
        { { "--loudness", "-4" }, "--loudness must be between -70 and -5" },
        { { "--loudness", "loud" }, "--loudness takes LUFS" },
        { { "--loudness", "-16dB" }, "--loudness needs a number" },
        { { "--true-peak", "0.5" }, "--true-peak must be between -30 and 0" },
        { { "--loudness", "podcast", "--true-peak", "1" }, "--true-peak must be between -30 and 0" },
    };

    for (const auto& c : cases)
    {
        auto arguments = c.options;
        arguments.insert (arguments.end(), { path ("in.wav"), path ("out.wav") });
        const auto run = render (arguments);
        EXPECT_EQ (run.exitCode, usageExit) << c.options[1];
        EXPECT_NE (run.standardError.find (c.message), std::string::npos) << run.standardError;
        EXPECT_EQ (std::count (run.standardError.begin(), run.standardError.end(), '\n'), 1) << run.standardError;
        // Neither out.wav nor a partly written file may appear, so the folder holds just the
        // input.
        EXPECT_EQ (leftovers ({ "in.wav" }).joinIntoString (" "), "") << c.options[1];
    }
}

} // namespace
} // namespace tidewell::test

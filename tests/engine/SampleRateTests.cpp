// The same sound at every sample rate: 48 kHz is the definition, and every other rate does
// the same in time and frequency.
#include "BinaryData.h"
#include "EngineTestSupport.h"

#include "engine/BandLimitedResampler.h"
#include "engine/CarrierConvolution.h"
#include "engine/LevelingEngine.h"
#include "engine/TransientDetector.h"
#include "engine/TransientFeed.h"

#include <gtest/gtest.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

using namespace tidewell;

namespace
{
constexpr double referenceRate = 48000.0;

// For amplitude ratios, such as that of two RMS values: twice the level is 6.02 dB. A ratio of 0
// gives minus infinity.
double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

// Covers x[from] up to but not including x[to]. An empty range would divide 0 by 0 and give NaN,
// so to has to be greater than from.
double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;

    for (auto i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * static_cast<double> (x[i]);

    return std::sqrt (sum / static_cast<double> (to - from));
}

/** Decaying tones at random frequencies below maxHz, at 48 kHz, faded in so that they start
    without a step. */
std::vector<float> decayingTones (double maxHz, int samples)
{
    std::mt19937 random (21);
    std::uniform_real_distribution<double> frequency (30.0, maxHz), phase (0.0, 2.0 * M_PI);
    std::vector<float> x (static_cast<size_t> (samples), 0.0f);

    for (int tone = 0; tone < 40; ++tone)
    {
        const auto f = frequency (random), p = phase (random);

        for (int i = 0; i < samples; ++i)
        {
            // Squared, this is 0 at the first sample, 0.5 at sample 240 and 1 from sample 480 (10
            // ms) on; without it a random phase could start a tone at its full height. The decay
            // brings a tone down to exp (-4), about 2 %, after 6000 samples.
            const auto fadeIn = std::sin (0.5 * M_PI * std::min (1.0, i / 480.0));
            x[static_cast<size_t> (i)] += static_cast<float> (0.02 * fadeIn * fadeIn * std::sin (2.0 * M_PI * f * i / referenceRate + p) * std::exp (-i / 1500.0));
        }
    }

    return x;
}

std::vector<float> soxrResample (const std::vector<float>& x, double toHz)
{
    // Room for the rounded-up length and 16 samples more; soxr reports in done how many it wrote,
    // and the vector is cut to that. 6000 samples to 44.1 kHz are 5512.5, so 5529 are reserved.
    std::vector<float> out (static_cast<size_t> (std::ceil (static_cast<double> (x.size()) * toHz / referenceRate)) + 16);
    size_t done = 0;
    const auto quality = soxr_quality_spec (SOXR_VHQ, 0);
    const auto io = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_oneshot (referenceRate, toHz, 1, x.data(), x.size(), nullptr, out.data(), out.size(), &done, &io, &quality, nullptr);
    out.resize (done);
    return out;
}

/** A sine's steady RMS after the carrier, at the rate. */
double carrierLevelFor (double frequencyHz, double sampleRate)
{
    CarrierConvolution convolution;
    convolution.loadImpulseResponse (BinaryData::carrier_wav, static_cast<size_t> (BinaryData::carrier_wavSize));
    convolution.prepare (sampleRate, 512);

    // Half a second. Only its second half is measured, so the 0.25 s before that leaves the
    // response (5738 samples at 48 kHz, 0.12 s) time to fill.
    const auto samples = static_cast<int> (sampleRate * 0.5);
    std::vector<float> left (static_cast<size_t> (samples)), right (left.size());

    for (int i = 0; i < samples; ++i)
        left[static_cast<size_t> (i)] = right[static_cast<size_t> (i)] = static_cast<float> (0.5 * std::sin (2.0 * M_PI * frequencyHz * i / sampleRate));

    for (int start = 0; start < samples; start += 512)
    {
        float* channels[] = { left.data() + start, right.data() + start };
        // Works in place, so left ends up holding the output. The last block may be short: at 44.1
        // kHz, 22050 samples are 43 blocks of 512 and one of 34.
        convolution.process (channels, std::min (512, samples - start));
    }

    // After the response (0.12 s) has filled.
    return rms (left, left.size() / 2, left.size());
}
} // namespace

/** The resampler agrees with soxr's very-high-quality one on content below both passbands. */
TEST (SampleRate, ResamplerAgreesWithSoxr)
{
    for (const auto rate : { 8000.0, 22050.0, 32000.0, 44100.0, 88200.0, 96000.0, 192000.0 })
    {
        // The tones stop at 85 % of the lower of the two Nyquist frequencies, 3400 Hz for 8 kHz
        // and 20400 Hz for 96 kHz, because closer to it the two filters may rightly differ.
        const auto x = decayingTones (0.85 * std::min (referenceRate, rate) / 2.0, 6000);
        const auto ours = bandLimitedResampler::resample (x, referenceRate, rate);
        const auto theirs = soxrResample (x, rate);
        ASSERT_NEAR (static_cast<double> (ours.size()), static_cast<double> (theirs.size()), 1.0) << rate;

        double error = 0.0, signal = 0.0;

        for (size_t i = 0; i < std::min (ours.size(), theirs.size()); ++i)
        {
            const auto difference = static_cast<double> (ours[i]) - static_cast<double> (theirs[i]);
            error += difference * difference;
            signal += static_cast<double> (theirs[i]) * static_cast<double> (theirs[i]);
        }

        // Energy of the sample-by-sample difference against that of the signal, hence 10 and not
        // 20 times the logarithm. -70 dB is one ten-millionth. As samples are paired by index, a
        // time offset between the resamplers counts as error too.
        EXPECT_LT (10.0 * std::log10 (error / signal), -70.0) << rate << " Hz";
    }
}

/** Resampled to the rate and scaled by the ratio of the rates, the carrier lasts as long and
    gives a tone the level it has at 48 kHz. */
TEST (SampleRate, CarrierGivesTheSameLevelAtEveryRate)
{
    for (const auto rate : { 44100.0, 88200.0, 96000.0, 192000.0 })
    {
        CarrierConvolution convolution;
        convolution.loadImpulseResponse (BinaryData::carrier_wav, static_cast<size_t> (BinaryData::carrier_wavSize));
        convolution.prepare (rate, 512);
        // At 44.1 kHz this is 5271.8 samples; the tolerance of 1 leaves the rounding to the
        // resampler.
        EXPECT_NEAR (convolution.getImpulseResponseLength(), 5738.0 * rate / referenceRate, 1.0) << rate;

        for (const auto frequency : { 100.0, 1000.0, 6000.0, 15000.0 })
        {
            // Both levels come from a sine of the same amplitude, so their ratio compares the
            // carrier's gain alone.
            const auto atReference = carrierLevelFor (frequency, referenceRate);
            EXPECT_NEAR (decibels (carrierLevelFor (frequency, rate) / atReference), 0.0, 0.05) << frequency << " Hz at " << rate;
        }
    }
}

/** At 48 kHz the carrier is used sample for sample. */
TEST (SampleRate, CarrierIsNotResampledAtItsOwnRate)
{
    CarrierConvolution convolution;
    convolution.loadImpulseResponse (BinaryData::carrier_wav, static_cast<size_t> (BinaryData::carrier_wavSize));
    convolution.prepare (referenceRate, 512);
    EXPECT_EQ (convolution.getImpulseResponseLength(), 5738);

    // With a unit impulse as input the output is the response. 2048 samples reach well past its
    // peak, and any delay added by the block processing would move the index checked at the end.
    std::vector<float> left (2048, 0.0f), right (2048, 0.0f);
    left[0] = 1.0f;

    for (int start = 0; start < 2048; start += 512)
    {
        float* channels[] = { left.data() + start, right.data() + start };
        convolution.process (channels, 512);
    }

    // The impulse response itself: its peak, 0.2376, is sample 936.
    const auto peak = std::max_element (left.begin(), left.end());
    EXPECT_NEAR (*peak, 0.2376f, 1.0e-4f);
    EXPECT_EQ (peak - left.begin(), 936);
}

/** The transient analysis has its frame, hop and band in time and frequency: the frames come
    at the same instants, and a sound (sixty steady tones) gives the same magnitudes. */
TEST (SampleRate, TransientFramesKeepToTimeAndMagnitudes)
{
    const struct
    {
        double rate;
        // The bins end near 24 kHz, or at half the rate where that is lower: 515 bins of 88200 /
        // 1890 Hz reach 24033 Hz, while 480 bins of 44100 / 960 Hz reach 22050 Hz.
        int frame, hop, bins;
    } cases[] = {
        { 48000.0, 1024, 256, 512 },
        { 44100.0, 960, 235, 480 },
        { 88200.0, 1890, 470, 515 },
        { 96000.0, 2048, 512, 512 },
        { 192000.0, 4096, 1024, 512 },
        { 22050.0, 480, 118, 240 },
    };

    // Returns the sum of the magnitudes the detector holds after the last frame, not a single
    // peak, and hands back the number of frames through the reference. The count works only while
    // no onset resets samplesSinceOnset.
    auto peakMagnitude = [] (double rate, double seconds, int& frames) {
        TransientFeed feed;
        feed.prepare (rate);
        TransientDetector detector (static_cast<int> (rate), feed.getFrameSamples(), feed.getHopSamples(), feed.getNumBins());
        detector.multiplier = 1.0e9f; // no onsets: samplesSinceOnset counts the frames
        const auto samples = static_cast<int> (std::lround (rate * seconds));
        std::vector<float> tone (static_cast<size_t> (samples), 0.0f);
        // The same seed for each rate draws the same frequencies and phases, so only the sampling
        // of the sound differs. The 10 kHz limit stays below 11025 Hz, half the lowest rate
        // tested.
        std::mt19937 random (8);
        std::uniform_real_distribution<double> frequency (100.0, 10000.0), phase (0.0, 2.0 * M_PI);

        for (int t = 0; t < 60; ++t)
        {
            const auto f = frequency (random), p = phase (random);

            for (int i = 0; i < samples; ++i)
                tone[static_cast<size_t> (i)] += static_cast<float> (0.01 * std::sin (2.0 * M_PI * f * i / rate + p));
        }

        // 333 is not a multiple of any hop in the table, so frames fall at changing places within
        // the blocks.
        for (int start = 0; start < samples; start += 333)
            feed.process (tone.data() + start, nullptr, std::min (333, samples - start), detector);

        frames = detector.samplesSinceOnset / detector.hopSize;
        // Summed over the bins, as the flux sums them: alike wherever the tone falls between two.
        return std::accumulate (detector.previousMagnitudes.begin(), detector.previousMagnitudes.end(), 0.0, [] (double sum, float m) { return sum + static_cast<double> (m); });
    };

    int referenceFrames = 0;
    const auto atReference = peakMagnitude (referenceRate, 10.0, referenceFrames);
    // 480000 samples in hops of 256.
    EXPECT_EQ (referenceFrames, 1875);

    for (const auto& c : cases)
    {
        TransientFeed feed;
        feed.prepare (c.rate);
        EXPECT_EQ (feed.getFrameSamples(), c.frame) << c.rate;
        EXPECT_EQ (feed.getHopSamples(), c.hop) << c.rate;
        EXPECT_EQ (feed.getNumBins(), c.bins) << c.rate;

        int frames = 0;
        const auto magnitude = peakMagnitude (c.rate, 10.0, frames);
        // Counting in whole hops would not pass at every rate: at 22050 Hz, 220500 samples in
        // steps of exactly 118 are 1868 frames, seven short. The frames have to follow time, not
        // the rounded hop.
        EXPECT_NEAR (frames, referenceFrames, 1) << c.rate;
        EXPECT_NEAR (decibels (magnitude / atReference), 0.0, 0.2) << c.rate;
    }
}

namespace
{
/** Speech-like material at 48 kHz: voiced syllables (harmonics up to 8 kHz of a gliding
    fundamental) in sentences whose levels jump by up to 18 dB, with pauses, over a room's
    noise floor (-70 dBFS). */
std::vector<float> sentencesWithLevelJumps()
{
    const double sentenceDb[] = { 0.0, -15.0, -3.0, -18.0, -6.0, 0.0 };
    // Six sentences with their pauses last 13.8 s.
    constexpr double sentenceSeconds = 2.0, pauseSeconds = 0.3;
    std::vector<float> x;
    std::mt19937 random (5);
    std::uniform_real_distribution<double> pitch (110.0, 220.0);

    for (const auto db : sentenceDb)
    {
        const auto gain = std::pow (10.0, db / 20.0);
        const auto f0 = pitch (random);

        for (int i = 0; i < static_cast<int> (sentenceSeconds * referenceRate); ++i)
        {
            const auto t = i / referenceRate;
            const auto syllable = std::fmod (t, 0.25) / 0.25;
            // Four syllables a second: a half sine over the first 200 ms, then 50 ms of silence.
            // It is 0 at both ends, so neither syllables nor sentences start or stop with a step.
            const auto envelope = syllable < 0.8 ? std::sin (M_PI * syllable / 0.8) : 0.0;
            const auto f = f0 * (1.0 + 0.1 * std::sin (2.0 * M_PI * 0.7 * t));
            double voiced = 0.0;

            // Each harmonic is weighted by 1 / h. The number of them follows the glide: at f = 200
            // there are 39, as the 40th would be at 8000.
            for (int h = 1; h * f < 8000.0; ++h)
                voiced += std::sin (2.0 * M_PI * h * f * t) / h;

            x.push_back (static_cast<float> (0.3 * gain * envelope * voiced));
        }

        x.insert (x.end(), static_cast<size_t> (pauseSeconds * referenceRate), 0.0f);
    }

    // A deviation of 3.0e-4 is about -70.5 dBFS, below the -60 dBFS gate in appliedGainDb, so
    // windows lying wholly in a pause are left out of the comparison.
    std::normal_distribution<float> floor (0.0f, 3.0e-4f);

    for (auto& sample : x)
        sample += floor (random);

    return x;
}

// Spread of the gain differences in dB; it serves both for what is measured and for the bounds it
// is held to.
struct GainDifference
{
    double median, percentile95, maximum;
};

/** The engine's output over its input, in 50 ms windows by time (input above -60 dBFS). */
std::vector<double> appliedGainDb (const std::vector<float>& input, double rate, const EngineParameters& parameters, bool withTempo)
{
    LevelingEngine engine;
    engine.prepare (rate, BinaryData::carrier_wav, static_cast<size_t> (BinaryData::carrier_wavSize));
    const auto latency = engine.getLatencySamples();
    // The input is followed by silence as long as the latency, so that the output belonging to its
    // last samples still comes out.
    const auto total = static_cast<int> (input.size()) + latency;
    juce::AudioBuffer<float> audio (2, total);
    audio.clear();

    for (int ch = 0; ch < 2; ++ch)
        audio.copyFrom (ch, 0, input.data(), static_cast<int> (input.size()));

    constexpr int hostBlock = 512;

    for (int start = 0; start < total; start += hostBlock)
    {
        const auto length = std::min (hostBlock, total - start);
        // This buffer refers to audio's own memory at the offset start, so the engine's output
        // replaces the input in audio without a copy back.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
        HostPosition position;

        if (withTempo)
            position = { true, start * 2.0 / rate, 2.0 / rate }; // 120 BPM

        engine.process (block, parameters, position);
    }

    std::vector<double> gains;

    for (int k = 0;; ++k)
    {
        // Each edge is rounded from k itself, so rounding doesn't add up. At 22050 Hz a window is
        // 1102.5 samples and the edges are 0, 1103, 2205.
        const auto from = static_cast<size_t> (std::lround (k * 0.05 * rate)), to = static_cast<size_t> (std::lround ((k + 1) * 0.05 * rate));

        if (to > input.size())
            break;

        // Skipping the latency lines the output up with the input, so one pair of edges serves
        // both.
        std::vector<float> output (audio.getReadPointer (0) + latency, audio.getReadPointer (0) + latency + static_cast<int> (input.size()));
        const auto in = rms (input, from, to);
        // Quiet windows are kept as NaN rather than dropped, so that index k means the same 50 ms
        // at every rate.
        gains.push_back (in > 0.001 ? decibels (rms (output, from, to) / in) : std::nan (""));
    }

    return gains;
}

// Levels the material once at 48 kHz and once resampled to the rate, then pairs the windows by
// index. A window counts only if both runs gave it a gain.
GainDifference differenceToReference (const std::vector<float>& material, double rate, const EngineParameters& parameters, bool withTempo)
{
    const auto reference = appliedGainDb (material, referenceRate, parameters, withTempo);
    const auto other = appliedGainDb (bandLimitedResampler::resample (material, referenceRate, rate), rate, parameters, withTempo);
    std::vector<double> differences;

    for (size_t k = 0; k < std::min (reference.size(), other.size()); ++k)
        if (! std::isnan (reference[k]) && ! std::isnan (other[k]))
            differences.push_back (std::abs (reference[k] - other[k]));

    // The NaNs have to be gone by now, as they have no order to sort by. At least one difference
    // is needed for the reads below; of 200, the median is at index 100 and the 95th percentile at
    // index 190.
    std::sort (differences.begin(), differences.end());
    return { differences[differences.size() / 2], differences[differences.size() * 95 / 100], differences.back() };
}
} // namespace

/** The same material leveled at another rate gets the gain it gets at 48 kHz, in 50 ms
    windows by time (the measure of tools/rate_comparison). */
TEST (SampleRate, LevelingIsAlikeAtEveryRate)
{
    const auto material = sentencesWithLevelJumps();

    EngineParameters speech;
    speech.level = 0.8f;
    speech.threshold = 0.05f;
    speech.maxGain = 1.0f;
    speech.release = 0.9f;
    speech.useBpm = false;

    // Release and useBpm stay at their defaults here, unlike in speech.
    EngineParameters music;
    music.level = 0.8f;
    music.threshold = 0.1f;
    music.maxGain = 1.0f;

    const struct
    {
        const char* name;
        // Refers to speech and music above, which therefore have to outlive the table.
        const EngineParameters& parameters;
        bool withTempo;
    } settings[] = { { "speech, no tempo", speech, false }, { "music, 120 BPM", music, true } };

    // Looser than the comparison tool's goal (0.1 / 0.5 / 2 dB), so that only a regression fails.
    constexpr GainDifference bound { 0.2, 1.0, 3.0 };
    const double rates[] = { 22050.0, 32000.0, 44100.0, 88200.0, 96000.0, 192000.0 };

    for (const auto& setting : settings)
    {
        for (const auto rate : rates)
        {
            const auto d = differenceToReference (material, rate, setting.parameters, setting.withTempo);
            // Printed on a pass as well, so that a drift within the bounds can be seen.
            std::printf ("%s at %g Hz: %.2f / %.2f / %.2f dB\n", setting.name, rate, d.median, d.percentile95, d.maximum);
            EXPECT_LT (d.median, bound.median) << setting.name << " at " << rate;
            EXPECT_LT (d.percentile95, bound.percentile95) << setting.name << " at " << rate;
            EXPECT_LT (d.maximum, bound.maximum) << setting.name << " at " << rate;
        }
    }
}

/*
 * Checks the embedded carrier_wav from its container up to its sound. One test pins the header
 * byte by byte, which is what entitles carrierSamples to read at a fixed offset; another decodes
 * the same bytes through JUCE. The other tests take the samples from carrierSamples and measure
 * peak, energy, level over time and level per frequency band. The constants below describe one
 * particular recording, so replacing the asset means measuring them again.
 */
#include "BinaryData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
// At 48 samples per millisecond the response lasts about 119.5 ms, and the peak at index 936 falls
// at 19.5 ms.
constexpr int lengthSamples = 5738;
constexpr int peakIndex = 936;
// Kept as a float because the file stores 32-bit floats, which lets the tests compare the peak
// exactly.
constexpr float peakValue = 0.2376f;

/** The response's samples, read from the embedded bytes at the fixed offset of a
    file holding exactly a 16-byte "fmt " chunk and then the "data" chunk. */
std::vector<double> carrierSamples()
{
    // 12 bytes of RIFF header, 8 + 16 for the "fmt " chunk and 8 for the "data" chunk header make
    // 44. The peak sample therefore starts at byte 44 + 4 x 936 = 3788.
    constexpr int dataOffset = 44;
    std::vector<double> samples (lengthSamples);

    for (int i = 0; i < lengthSamples; ++i)
    {
        const auto bits = juce::ByteOrder::littleEndianInt (BinaryData::carrier_wav + dataOffset + 4 * i);
        float value;
        // Copying the bits reinterprets them as a float without breaking the aliasing rules; the
        // integer read before it has already settled the byte order.
        std::memcpy (&value, &bits, sizeof (value));
        samples[static_cast<size_t> (i)] = value;
    }

    return samples;
}

double toDecibels (double power)
{
    // The factor is 10 because the input is a power, already squared. A power of zero gives minus
    // infinity.
    return 10.0 * std::log10 (power);
}

/** RMS level in dBFS of the 5 ms (240-sample) window centred on a time. */
double windowLevelDb (const std::vector<double>& samples, double centreMs)
{
    constexpr int windowLength = 240;
    // There is no range check, so the whole window must lie inside the samples. A centre of 2.5 ms
    // gives 120 - 120 = 0, the earliest possible start, and 117 ms covers samples 5496 to 5735 of
    // 5738.
    const auto start = static_cast<int> (std::lround (centreMs * sampleRate / 1000.0)) - windowLength / 2;
    double sum = 0.0;

    for (int i = start; i < start + windowLength; ++i)
        sum += samples[static_cast<size_t> (i)] * samples[static_cast<size_t> (i)];

    return toDecibels (sum / windowLength);
}

/** Mean of |X[k]|^2 over the bins of an 8192-point DFT (the response zero-padded)
    whose frequency lies in [lowHz, highHz); the band that ends at Nyquist includes it.
    A plain DFT, deliberately not an FFT, so that it cannot share a mistake with the
    generator's measurement. */
double bandPowerDb (const std::vector<double>& samples, double lowHz, double highHz)
{
    constexpr int dftSize = 8192;
    // The spacing is 5.859375 Hz, which a double holds exactly, so a band edge that falls on a bin
    // compares exactly: 87.890625 Hz is bin 15.
    const auto binHz = sampleRate / dftSize;
    double sum = 0.0;
    int bins = 0;

    for (int k = 0; k <= dftSize / 2; ++k)
    {
        const auto frequency = k * binHz;
        // The half-open range puts a bin on a shared edge into the upper band only, so bin 15
        // counts from 87.890625 Hz upwards. Bin 4096, at 24000 Hz, has no band above it and would
        // otherwise be dropped.
        const auto inBand = frequency >= lowHz && (frequency < highHz || (k == dftSize / 2 && frequency <= highHz));

        if (! inBand)
            continue;

        const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * k / dftSize);
        std::complex<double> rotation { 1.0, 0.0 };
        std::complex<double> bin { 0.0, 0.0 };

        // Padding zeros would add nothing to the sum, so the loop stops at the real samples.
        // Multiplying by step turns the phase once per sample and saves a sine and cosine each
        // time.
        for (const auto sample : samples)
        {
            bin += sample * rotation;
            rotation *= step;
        }

        sum += std::norm (bin);
        ++bins;
    }

    // Dividing by the bin count makes narrow and wide bands comparable. A band must contain at
    // least one bin, or the result is not a number.
    return toDecibels (sum / bins);
}
} // namespace

TEST (CarrierResponse, IsMonoFloatWaveWithExactlyTwoChunks)
{
    const auto* bytes = BinaryData::carrier_wav;
    const auto size = BinaryData::carrier_wavSize;
    const auto dataBytes = 4 * lengthSamples;

    // Adds up to 22996 bytes. It is fatal because the checks below read at fixed offsets.
    ASSERT_EQ (size, 12 + 8 + 16 + 8 + dataBytes);
    EXPECT_EQ (std::memcmp (bytes, "RIFF", 4), 0);
    // The RIFF length leaves out its own 8-byte preamble, so it is 22988 here.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), static_cast<std::uint32_t> (size - 8));
    EXPECT_EQ (std::memcmp (bytes + 8, "WAVE", 4), 0);

    EXPECT_EQ (std::memcmp (bytes + 12, "fmt ", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 16), 16u);
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (bytes + 20), 3) << "IEEE float";
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (bytes + 22), 1) << "channels";
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 24), 48000u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 28), 192000u) << "bytes per second";
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (bytes + 32), 4) << "block align";
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (bytes + 34), 32) << "bits per sample";

    EXPECT_EQ (std::memcmp (bytes + 36, "data", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 40), static_cast<std::uint32_t> (dataBytes));
}

TEST (CarrierResponse, FrameworkReadsItAsTheDetectorWill)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (BinaryData::carrier_wav, static_cast<size_t> (BinaryData::carrier_wavSize), false), true));

    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->sampleRate, sampleRate);
    EXPECT_EQ (reader->lengthInSamples, lengthSamples);
    EXPECT_TRUE (reader->usesFloatingPointData);

    juce::AudioBuffer<float> buffer (1, lengthSamples);
    ASSERT_TRUE (reader->read (&buffer, 0, lengthSamples, 0, true, false));
    // Compares the signed value, so an inverted response fails here; the direct sample test takes
    // the absolute value of the peak.
    EXPECT_EQ (buffer.getSample (0, peakIndex), peakValue);
}

TEST (CarrierResponse, PeakSumEnergyAndEndsAreAsDesigned)
{
    const auto samples = carrierSamples();
    double sum = 0.0, energy = 0.0, largestElsewhere = 0.0;

    for (size_t i = 0; i < samples.size(); ++i)
    {
        sum += samples[i];
        energy += samples[i] * samples[i];

        // Leaving out the peak lets the strict comparison below prove that no other sample equals
        // it.
        if (i != static_cast<size_t> (peakIndex))
            largestElsewhere = std::max (largestElsewhere, std::abs (samples[i]));
    }

    EXPECT_EQ (samples.front(), 0.0);
    EXPECT_EQ (samples.back(), 0.0) << "the response fades out completely";
    EXPECT_EQ (static_cast<float> (std::abs (samples[static_cast<size_t> (peakIndex)])), peakValue);
    EXPECT_LT (largestElsewhere, static_cast<double> (peakValue));
    EXPECT_NEAR (energy, 2.279, 0.01 * 2.279);
    // The plain sum is the response at 0 Hz; 0.0083 is about -41.6 dB, so hardly any constant
    // offset passes.
    EXPECT_NEAR (sum, 0.0083, 0.0005);
}

TEST (CarrierResponse, FollowsTheLevelEnvelope)
{
    // 5 ms RMS windows: quiet for the first 10 ms, the burst at 15-20 ms, then a
    // straight fall in dB from -30 dBFS at 25 ms to -41 dBFS at 95 ms.
    const struct
    {
        // From 25 ms on, the levels follow -30 - 11 x (t - 25) / 70, so 35 ms gives -31.571.
        double centreMs, levelDb;
    } points[] = {
        { 2.5, -69.0 },
        { 7.5, -69.0 },
        { 17.5, -25.0 },
        { 25.0, -30.0 },
        { 35.0, -31.571 },
        { 45.0, -33.143 },
        { 55.0, -34.714 },
        { 65.0, -36.286 },
        { 75.0, -37.857 },
        { 85.0, -39.429 },
        { 95.0, -41.0 },
    };
    const auto samples = carrierSamples();

    for (const auto& point : points)
        EXPECT_NEAR (windowLevelDb (samples, point.centreMs), point.levelDb, 1.5) << point.centreMs << " ms";

    EXPECT_LT (windowLevelDb (samples, 117.0), windowLevelDb (samples, 95.0)) << "fading out";
}

TEST (CarrierResponse, HasTheOctaveBandResponse)
{
    // Octave bands below 11.25 kHz (edges 11250 / 2^n, exact, since many fall on a bin), then the three top bands.
    const struct
    {
        // The limits apply to the mean power per bin. The -200 dB floor of the last band leaves
        // its upper limit as the real test, yet still rejects minus infinity.
        double lowHz, highHz, minDb, maxDb;
    } bands[] = {
        { 0.0, 43.9453125, -28.5, -25.5 },
        { 43.9453125, 87.890625, -9.5, -6.5 },
        { 87.890625, 175.78125, 5.0, 7.0 },
        { 175.78125, 351.5625, 5.0, 7.0 },
        { 351.5625, 703.125, 5.0, 7.0 },
        { 703.125, 1406.25, 5.0, 7.0 },
        { 1406.25, 2812.5, 5.0, 7.0 },
        { 2812.5, 5625.0, 5.0, 7.0 },
        { 5625.0, 11250.0, 5.0, 7.0 },
        { 11250.0, 16000.0, -4.0, -1.0 },
        { 16000.0, 20000.0, -12.0, -9.0 },
        { 20000.0, 24000.0, -200.0, -35.0 },
    };
    const auto samples = carrierSamples();

    for (const auto& band : bands)
    {
        const auto level = bandPowerDb (samples, band.lowHz, band.highHz);
        EXPECT_GE (level, band.minDb) << band.lowHz << " to " << band.highHz << " Hz";
        EXPECT_LE (level, band.maxDb) << band.lowHz << " to " << band.highHz << " Hz";
    }
}

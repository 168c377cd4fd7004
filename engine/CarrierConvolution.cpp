/*
 * Convolves a left and a right channel with one impulse response, cut into equal partitions and
 * multiplied as spectra, and returns each call's output within that call. prepare turns the loaded
 * response into partition spectra, so loadImpulseResponse has to come first. process sums the
 * older partitions' products once at the start of an input partition, and processChannel adds the
 * current one's on every call. Both channels share the transform buffers, position and newest,
 * which move on only after both have run.
 */
#include "engine/CarrierConvolution.h"

#include "engine/BandLimitedResampler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace tidewell
{
namespace
{
/** Short partitions make each call's transform cheap but the older partitions many. Every
    call transforms a whole partition, however few samples it brings, so the partition
    follows the prepared block only up to a length that keeps short calls cheap: hosts that
    prepare a long block often split it at automation points or loop ends. The longest lasts
    512 samples at 48 kHz and as long at higher rates, where the response has as many more
    taps: the partitions stay as many, and so does the cost per second. */
constexpr int shortestPartitionSamples = 256;
constexpr double longestPartitionSeconds = 512.0 / 48000.0;

std::size_t index (int i) noexcept { return static_cast<std::size_t> (i); }
} // namespace

// Keeps the file's first channel only. On failure the earlier response stays as it was, and a new
// one is heard only after the next prepare.
bool CarrierConvolution::loadImpulseResponse (const void* wavData, size_t wavBytes)
{
    if (wavData == nullptr || wavBytes == 0)
        return false;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (wavData, wavBytes, false)));

    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
        return false;

    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    response.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    // 0 marks an unusable rate; prepare then takes the samples as they are.
    responseSampleRateHz = reader->sampleRate > 0.0 && std::isfinite (reader->sampleRate) ? reader->sampleRate : 0.0;
    return true;
}

void CarrierConvolution::prepare (double sampleRateHz, int maximumBlockSamples)
{
    if (responseSampleRateHz > 0.0 && sampleRateHz > 0.0 && sampleRateHz != responseSampleRateHz)
    {
        // A response of N taps sums N products: its gain grows with the taps it has.
        taps = bandLimitedResampler::resample (response, responseSampleRateHz, sampleRateHz);
        // From 48 kHz to 96 kHz the taps double in number, so each is halved.
        const auto tapGain = static_cast<float> (responseSampleRateHz / sampleRateHz);

        for (auto& tap : taps)
            tap *= tapGain;
    }
    else
    {
        taps = response;
    }

    // The small subtraction keeps a product a hair above 512 from being rounded up to 513 and so
    // to 1024. At 44.1 kHz 470.4 becomes 512; at 96 kHz the result is 1024.
    const auto longestPartitionSamples = std::max (shortestPartitionSamples, juce::nextPowerOfTwo (static_cast<int> (std::ceil (longestPartitionSeconds * sampleRateHz - 1.0e-6))));
    partitionLength = std::clamp (juce::nextPowerOfTwo (std::max (1, maximumBlockSamples)), shortestPartitionSamples, longestPartitionSamples);
    const auto fftSize = 2 * partitionLength;
    numBins = partitionLength + 1;
    // Rounded up so that a partly filled last partition counts: 1000 taps in partitions of 256
    // make 4.
    numPartitions = (getImpulseResponseLength() + partitionLength - 1) / partitionLength;
    fft = std::make_unique<RealFft> (fftSize);

    // The spectrum of each partition of the response, zero-padded to twice its length.
    const auto spectra = index (numPartitions * numBins);
    responseRe.assign (spectra, 0.0f);
    responseIm.assign (spectra, 0.0f);
    // Folded into the response here, so that processChannel needs no scaling of its own after the
    // inverse transform.
    const auto inverseScale = 1.0f / static_cast<float> (fftSize);
    auto* time = fft->timeDomain();
    const auto* spectrum = fft->spectrum();

    for (int p = 0; p < numPartitions; ++p)
    {
        std::fill (time, time + fftSize, 0.0f);
        const auto start = taps.begin() + p * partitionLength;
        std::copy (start, start + std::min (partitionLength, getImpulseResponseLength() - p * partitionLength), time);
        fft->forward();

        for (int b = 0; b < numBins; ++b)
        {
            responseRe[index (p * numBins + b)] = spectrum[2 * b] * inverseScale;
            responseIm[index (p * numBins + b)] = spectrum[2 * b + 1] * inverseScale;
        }
    }

    for (auto& channel : channels)
    {
        channel.historyRe.assign (spectra, 0.0f);
        channel.historyIm.assign (spectra, 0.0f);
        channel.olderRe.assign (index (numBins), 0.0f);
        channel.olderIm.assign (index (numBins), 0.0f);
        channel.input.assign (index (partitionLength), 0.0f);
        channel.overlap.assign (index (partitionLength), 0.0f);
    }

    for (auto& z : zeros)
        z.assign (index (partitionLength), 0.0f);

    reset();
}

void CarrierConvolution::reset() noexcept
{
    for (auto& channel : channels)
        for (auto* v : { &channel.historyRe, &channel.historyIm, &channel.olderRe, &channel.olderIm, &channel.input, &channel.overlap })
            std::fill (v->begin(), v->end(), 0.0f);

    position = 0;
    newest = 0;
}

void CarrierConvolution::process (float* const* samples, int numSamples) noexcept
{
    if (fft == nullptr)
        return;

    int done = 0;

    while (done < numSamples)
    {
        // Stops at the partition's end: at position 200 of 256, a call of 100 samples runs as 56
        // and then 44.
        const auto count = std::min (numSamples - done, partitionLength - position);

        // The older input partitions are complete, so their sum holds until this partition is
        // full.
        if (position == 0)
            addOlderPartitions();

        for (int ch = 0; ch < numChannels; ++ch)
            processChannel (channels[index (ch)], samples[ch] + done, count);

        done += count;
        position += count;

        if (position == partitionLength)
        {
            position = 0;
            newest = newest + 1 == numPartitions ? 0 : newest + 1;
        }
    }
}

// Moves the partition boundaries onto multiples of partitionLength on the timeline by feeding
// silence, so that history and overlap advance as in ordinary processing.
void CarrierConvolution::alignTo (std::int64_t timelineSamples) noexcept
{
    if (fft == nullptr)
        return;

    // The second modulo brings negative times into range: -10 with partitions of 256 gives 246.
    // From position 250, 252 samples are then missing.
    const auto wanted = static_cast<int> ((timelineSamples % partitionLength + partitionLength) % partitionLength);
    const auto missing = (wanted - position + partitionLength) % partitionLength;

    if (missing == 0)
        return;

    // process works in place, so an earlier alignment left its output in these buffers. They are
    // long enough because missing stays below partitionLength.
    for (auto& z : zeros)
        std::fill (z.begin(), z.end(), 0.0f);

    float* const silence[] = { zeros[0].data(), zeros[1].data() };
    process (silence, missing);
}

void CarrierConvolution::addOlderPartitions() noexcept
{
    // Partition p of the response meets the input partition p steps back.
    auto& left = channels[0];
    auto& right = channels[1];
    kernels->sumOlderPartitions ({ .responseRe = responseRe.data(),
                                   .responseIm = responseIm.data(),
                                   .historyRe = { left.historyRe.data(), right.historyRe.data() },
                                   .historyIm = { left.historyIm.data(), right.historyIm.data() },
                                   .sumRe = { left.olderRe.data(), right.olderRe.data() },
                                   .sumIm = { left.olderIm.data(), right.olderIm.data() },
                                   .numPartitions = numPartitions,
                                   .numBins = numBins,
                                   .newest = newest });
}

// Transforms the whole current partition again on each call, with zeros where samples are still to
// come. The output up to position + count is already final, since a later input sample cannot
// affect an earlier output.
void CarrierConvolution::processChannel (Channel& channel, float* samples, int count) noexcept
{
    std::copy (samples, samples + count, channel.input.begin() + position);

    // The current partition as far as it has arrived.
    auto* time = fft->timeDomain();
    std::copy (channel.input.begin(), channel.input.end(), time);
    // Two partitions convolved span 2 * partitionLength - 1 samples, so the zero half keeps the
    // tail from wrapping round onto the start.
    std::fill (time + partitionLength, time + 2 * partitionLength, 0.0f);
    fft->forward();

    auto* spectrum = fft->spectrum();
    auto* xr = channel.historyRe.data() + newest * numBins;
    auto* xi = channel.historyIm.data() + newest * numBins;

    for (int b = 0; b < numBins; ++b)
    {
        xr[b] = spectrum[2 * b];
        xi[b] = spectrum[2 * b + 1];
    }

    const auto* hr = responseRe.data();
    const auto* hi = responseIm.data();
    const auto* older = channel.olderRe.data();
    const auto* olderIm = channel.olderIm.data();

    for (int b = 0; b < numBins; ++b)
    {
        // Complex product with the response's first partition, whose bins lie at the start of the
        // arrays.
        spectrum[2 * b] = older[b] + xr[b] * hr[b] - xi[b] * hi[b];
        spectrum[2 * b + 1] = olderIm[b] + xr[b] * hi[b] + xi[b] * hr[b];
    }

    fft->inverse();

    for (int i = 0; i < count; ++i)
        samples[i] = time[position + i] + channel.overlap[index (position + i)];

    // Only a full partition has its final tail. Saving it earlier would overwrite the overlap that
    // the rest of this partition still has to add.
    if (position + count == partitionLength)
    {
        std::copy (time + partitionLength, time + 2 * partitionLength, channel.overlap.begin());
        // Cleared so that the next partition's first call finds zeros beyond its own samples.
        std::fill (channel.input.begin(), channel.input.end(), 0.0f);
    }
}
} // namespace tidewell

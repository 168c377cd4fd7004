#pragma once

#include "engine/EngineKernels.h"
#include "engine/RealFft.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tidewell
{
/** Convolves both channels with one mono impulse response, with no latency: uniform
    partitions, overlap-add in the frequency domain. Each call transforms the partition filled
    so far, so blocks shorter than a partition come out at once; the older partitions' share
    is summed once per partition, for both channels together. Everything is sized in prepare. */
class CarrierConvolution
{
public:
    static constexpr int numChannels = 2;

    /** Takes the first channel of a WAV file's bytes; returns false (keeping the response in
        use) when they hold no readable audio. Until one is loaded the response is a unit
        impulse. Applies from the next prepare. */
    bool loadImpulseResponse (const void* wavData, size_t wavBytes);

    /** At a rate other than the response's own, the response is resampled to it once here
        and scaled by the ratio of the rates, so that it filters as at its own rate: the same
        band, the same length of time and the same gain. */
    void prepare (double sampleRateHz, int maximumBlockSamples);
    void reset() noexcept;

    /** Convolves numSamples (at most the prepared block length) of both channels in place. */
    void process (float* const* channels, int numSamples) noexcept;

    /** Keeps the partitions on the timeline: when the next sample, at timelineSamples, would
        not fall where the partitions say (after a locate, or blocks the caller left out), as
        many zeros as needed come first, so that no block but the first after a move spreads
        over two partitions, which would cost a second transform every block. */
    void alignTo (std::int64_t timelineSamples) noexcept;

    /** Taps of the response in use (after prepare, at the prepared rate). */
    int getImpulseResponseLength() const noexcept { return static_cast<int> (taps.size()); }

private:
    struct Channel
    {
        std::vector<float> historyRe, historyIm; // input spectra of the last partitions, a ring
        std::vector<float> olderRe, olderIm; // the older partitions' share of the current output
        std::vector<float> input; // the current partition, zero beyond what has arrived
        std::vector<float> overlap; // the second half of the last full partition's output
    };

    void addOlderPartitions() noexcept;
    void processChannel (Channel& channel, float* samples, int count) noexcept;

    std::vector<float> response { 1.0f }; // as loaded
    double responseSampleRateHz = 0.0; // the file's rate; 0 for the unit impulse, alike at every rate
    std::vector<float> taps { 1.0f }; // the response at the prepared rate
    const engineKernels::Table* kernels = &engineKernels::kernelsForThisMachine();
    std::unique_ptr<RealFft> fft;
    std::vector<float> responseRe, responseIm; // scaled by 1 / the transform size, for the unscaled inverse
    std::array<Channel, numChannels> channels;
    std::array<std::vector<float>, numChannels> zeros; // a partition of silence, for alignTo
    int partitionLength = 0;
    int numPartitions = 0;
    int numBins = 0;
    int position = 0; // samples of the current partition filled
    int newest = 0; // history slot of the current partition
};
} // namespace tidewell

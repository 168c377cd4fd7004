#pragma once

#include <functional>
#include <memory>
#include <vector>

struct soxr;

namespace tidewell::render
{
/** Changes the sample rate of interleaved float frames pulled from a source, with libsoxr at
    its very-high quality (a passband to 91% of the lower rate's Nyquist, 175 dB of stop-band
    rejection, linear phase), streamed in blocks so memory stays bounded. */
class Resampler
{
public:
    /** Reads up to `frames` frames into the buffer; returns how many, 0 at the end. */
    using Source = std::function<int (float* interleaved, int frames)>;

    /** Throws RenderFailure (usage) if libsoxr refuses the rates. */
    Resampler (int channels, double fromHz, double toHz, Source source);
    ~Resampler();

    Resampler (const Resampler&) = delete;
    Resampler& operator= (const Resampler&) = delete;

    /** Fills up to `frames` frames at the new rate; returns how many, 0 at the end. */
    int read (float* interleaved, int frames);

    /** The length at the new rate of `frames` frames at the old one. */
    long long convertedLength (long long frames) const noexcept;

private:
    struct Release
    {
        void operator() (soxr* resampler) const noexcept;
    };

    std::unique_ptr<soxr, Release> state;
    int channelCount;
    double ratio;
    Source pull;
    std::vector<float> input;
    int inputFrames = 0, inputUsed = 0;
    bool sourceEnded = false, flushed = false;
};

/** The rates --rate takes. */
constexpr int lowestOutputRateHz = 8000, highestOutputRateHz = 384000;
} // namespace tidewell::render

#pragma once

#include "engine/EngineKernels.h"

#include <array>

namespace tidewell
{
/** The four band-limiting filters (detector and reference, each a low-pass then a high-pass,
    per channel) run in one pass over both paths: the library's second-order design and its
    transposed direct-form arithmetic, operation for operation, but with the four streams side
    by side in the lanes of one vector (engineKernels::Table::filterFourStreams). */
class BandLimitFilters
{
public:
    /** Normalised b0, b1, b2, a1, a2. */
    using Coefficients = std::array<float, 5>;

    static constexpr int numStreams = 4; // detector left/right, reference left/right

    /** The library's second-order designs; above 48 kHz the low-pass is one fitted to the 48 kHz
        design's response, so that both paths hear the same band at every rate. The low-pass is
        designed afresh only when the rate or its cutoff changes. No allocation. */
    void setCoefficients (double sampleRateHz, float lowPassCutoffHz, float highPassCutoffHz) noexcept;
    void reset() noexcept;

    /** Filters the four streams in place. */
    void process (const std::array<float*, numStreams>& streams, int numSamples) noexcept;

    /** Starts a stream's sections afresh after a non-finite value got into them. */
    void resetStream (int stream) noexcept;

    const Coefficients& getLowPass() const noexcept { return lowPass; }
    const Coefficients& getHighPass() const noexcept { return highPass; }

private:
    struct State
    {
        float lv1 = 0.0f, lv2 = 0.0f;
    };

    const engineKernels::Table* kernels = &engineKernels::kernelsForThisMachine();
    Coefficients lowPass {}, highPass {};
    double designedRateHz = 0.0; // what lowPass was designed for
    float designedLowPassHz = 0.0f;
    std::array<State, numStreams> lowPassStates {}, highPassStates {};
};
} // namespace tidewell

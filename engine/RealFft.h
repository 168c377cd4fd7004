#pragma once

struct fftwf_plan_s;

namespace tidewell
{
/** A real FFT of one size that never allocates once built: FFTW plans made in the
    constructor on arrays this object owns and runs out of place. (Plans on other memory, or
    in place, may pick FFTW's buffered algorithms, which allocate on every run, and so may
    sizes with a prime factor above 7; odd sizes it does not plan at all without buffers.) Build it off the audio thread; forward() and
    inverse() are then safe on it. */
class RealFft
{
public:
    /** sizeSamples: even, its prime factors 2, 3, 5 and 7 only (see smoothSizeNear). */
    explicit RealFft (int sizeSamples);

    /** The size nearest to samples (at least 2) that is even and whose prime factors are 2,
        3, 5 and 7 only, which FFTW transforms with its own kernels and no buffers; the
        smaller of two equally near. */
    static int smoothSizeNear (double samples) noexcept;
    ~RealFft();

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int getSize() const noexcept { return size; }

    /** getSize() samples. */
    float* timeDomain() noexcept { return time; }

    /** getSize() + 2 floats: real and imaginary parts of bins 0 to getSize() / 2, interleaved. */
    float* spectrum() noexcept { return frequency; }

    /** timeDomain() into spectrum(), unscaled; the time domain is kept. */
    void forward() noexcept;

    /** spectrum() into timeDomain(), unscaled (getSize() times the inverse transform); the
        spectrum is overwritten. */
    void inverse() noexcept;

private:
    void release() noexcept;

    int size;
    float* time = nullptr;
    float* frequency = nullptr;
    fftwf_plan_s* forwardPlan = nullptr;
    fftwf_plan_s* inversePlan = nullptr;
};
} // namespace tidewell

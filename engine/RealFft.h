#pragma once

struct fftwf_plan_s;

namespace tidewell
{
/** A real FFT of one power-of-two size that never allocates once built: FFTW plans made in
    the constructor on arrays this object owns and runs out of place. (Plans on other memory,
    or in place, may pick FFTW's buffered algorithms, which allocate on every run.) Build it
    off the audio thread; forward() and inverse() are then safe on it. */
class RealFft
{
public:
    explicit RealFft (int order);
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

/*
 * Wraps a forward and an inverse FFTW plan around two aligned arrays that live as long as the
 * object. The constructor allocates and plans, forward and inverse only execute, and release
 * undoes whatever part of the construction succeeded, for the destructor and both failure paths.
 * Making and destroying plans share one process-wide lock, which executing does not take.
 */
#include "engine/RealFft.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <stdexcept>

namespace tidewell
{
namespace
{
/** FFTW's planner is not thread-safe, and hosts prepare instances on several threads. */
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

/** Estimated plans (no timing runs while preparing) that never use a buffered algorithm. */
constexpr unsigned planFlags = FFTW_ESTIMATE | FFTW_NO_BUFFERING;

template <typename T>
T* allocateAligned (int count)
{
    if (auto* p = static_cast<T*> (fftwf_malloc (sizeof (T) * static_cast<size_t> (count))))
        return p;

    throw std::bad_alloc();
}
} // namespace

int RealFft::smoothSizeNear (double samples) noexcept
{
    const auto isSmooth = [] (int n) {
        // Zero must be turned away here: the loop below would divide it by 2 for ever.
        if (n < 2 || n % 2 != 0)
            return false;

        for (const int factor : { 2, 3, 5, 7 })
            while (n % factor == 0)
                n /= factor;

        return n == 1;
    };

    // The bounds keep the cast within int and the start at 2 or above, itself an accepted size.
    // For 22.4 the search rejects 22 (2 * 11), 23 and 21, then returns 24.
    const auto wanted = std::clamp (samples, 2.0, 1.0e8);
    const auto below = static_cast<int> (std::floor (wanted));

    for (int distance = 0;; ++distance)
    {
        // Nearer first; at equal distance the smaller.
        const auto lower = below - distance, upper = below + 1 + distance;
        const auto lowerSmooth = isSmooth (lower), upperSmooth = isSmooth (upper);

        if (lowerSmooth && (! upperSmooth || wanted - lower <= upper - wanted))
            return lower;

        if (upperSmooth)
            return upper;
    }
}

RealFft::RealFft (int sizeSamples)
    : size (sizeSamples)
{
    try
    {
        time = allocateAligned<float> (size);
        // Room for size / 2 + 1 complex bins: size 8 has 5 bins, so 10 floats.
        frequency = allocateAligned<float> (size + 2);

        const std::scoped_lock lock (plannerMutex());
        auto* complex = reinterpret_cast<fftwf_complex*> (frequency);
        forwardPlan = fftwf_plan_dft_r2c_1d (size, time, complex, planFlags);
        inversePlan = fftwf_plan_dft_c2r_1d (size, complex, time, planFlags);
    }
    catch (...)
    {
        // Unwinding the try block has already unlocked the mutex, which release locks again; the
        // destructor does not run when the constructor throws.
        release();
        throw;
    }

    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        release();
        throw std::runtime_error ("FFTW could not plan a real transform");
    }
}

RealFft::~RealFft() { release(); }

void RealFft::release() noexcept
{
    {
        // Destroying a plan touches the planner's shared state, so it needs the same lock as
        // making one.
        const std::scoped_lock lock (plannerMutex());

        if (forwardPlan != nullptr)
            fftwf_destroy_plan (forwardPlan);

        if (inversePlan != nullptr)
            fftwf_destroy_plan (inversePlan);
    }

    fftwf_free (time);
    fftwf_free (frequency);
}

void RealFft::forward() noexcept { fftwf_execute (forwardPlan); }

void RealFft::inverse() noexcept { fftwf_execute (inversePlan); }
} // namespace tidewell

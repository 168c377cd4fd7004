/*
 * Owns two aligned arrays and the pair of FFTW plans that transform between them. The constructor
 * allocates and plans, taking a lock shared by all instances around the planner; forward() and
 * inverse() only execute the finished plans and take no lock. Failed construction and destruction
 * both clean up through release().
 */
#include "engine/RealFft.h"

#include <fftw3.h>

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
    // FFTW's allocator aligns the memory for its SIMD code, and such memory has to go back through
    // fftwf_free.
    if (auto* p = static_cast<T*> (fftwf_malloc (sizeof (T) * static_cast<size_t> (count))))
        return p;

    throw std::bad_alloc();
}
} // namespace

// An order of 10 gives 1024 samples and 1026 spectrum floats, which are 513 complex bins.
RealFft::RealFft (int order)
    : size (1 << order)
{
    try
    {
        time = allocateAligned<float> (size);
        frequency = allocateAligned<float> (size + 2);

        const std::scoped_lock lock (plannerMutex());
        auto* complex = reinterpret_cast<fftwf_complex*> (frequency);
        forwardPlan = fftwf_plan_dft_r2c_1d (size, time, complex, planFlags);
        inversePlan = fftwf_plan_dft_c2r_1d (size, complex, time, planFlags);
    }
    catch (...)
    {
        // The destructor doesn't run for a constructor that throws, so the arrays are freed here.
        // Unwinding has already unlocked the planner mutex, which release() locks again.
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
        // Destroying plans needs the planner lock too. Plans can still be null here when
        // construction stopped early.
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

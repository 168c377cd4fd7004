#pragma once

#include <atomic>

// The C allocation functions and mutex locks can only be interposed without sanitizers,
// which intercept them themselves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define TIDEWELL_COUNTS_C_ALLOCATION 0
#else
 #define TIDEWELL_COUNTS_C_ALLOCATION 1
#endif

namespace tidewell::test
{
/** Counts the heap allocations (and, where possible, mutex locks) that the current thread
    makes while this object lives. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();

    long allocations() const noexcept;
    long locks() const noexcept;

    static bool seesMalloc() noexcept;
    static bool seesLocks() noexcept;

private:
    long allocationsBefore;
    long locksBefore;
};
} // namespace tidewell::test

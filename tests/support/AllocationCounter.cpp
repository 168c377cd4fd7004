// Counts heap allocations and mutex locks made by the thread that asks for it, for the
// whole test executable: global operator new/delete are replaced here, and in builds
// without sanitizers the C allocation functions and pthread_mutex_lock are interposed too
// (the library's buffers use malloc directly).
#include "AllocationCounter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>

namespace
{
// Constant-initialised like the two totals below, so allocations made before main, during static
// initialisation, can already read it.
thread_local bool counting = false;
// One running total for every thread, never reset: a scope works from differences, so measure on
// one thread at a time.
std::atomic<long> allocationCount { 0 };
std::atomic<long> lockCount { 0 };

void noteAllocation() noexcept
{
    if (counting)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

// Notes the attempt before it is made, so a failed allocation counts too.
void* allocate (std::size_t size)
{
    noteAllocation();

    // malloc may answer a zero size with null, which would be taken for failure here, so at least
    // one byte is asked for.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    void* p = nullptr;

    // posix_memalign refuses alignments below the size of a pointer: with 8-byte pointers, a
    // request for 4 is raised to 8.
    if (posix_memalign (&p, std::max (sizeof (void*), static_cast<std::size_t> (alignment)), size == 0 ? 1 : size) == 0)
        return p;

    throw std::bad_alloc();
}
} // namespace

namespace tidewell::test
{
ScopedAllocationCount::ScopedAllocationCount() noexcept
    : allocationsBefore (allocationCount.load()), locksBefore (lockCount.load())
{
    counting = true;
}

// Turns counting off for the thread whatever it was before, so scopes on one thread must not be
// nested.
ScopedAllocationCount::~ScopedAllocationCount() { counting = false; }

// The difference since construction: a total of 10 then and 13 now gives 3.
long ScopedAllocationCount::allocations() const noexcept { return allocationCount.load() - allocationsBefore; }
long ScopedAllocationCount::locks() const noexcept { return lockCount.load() - locksBefore; }

// When false, allocations() covers operator new alone, and locks() stays 0 whatever the code does.
bool ScopedAllocationCount::seesMalloc() noexcept { return TIDEWELL_COUNTS_C_ALLOCATION != 0; }
bool ScopedAllocationCount::seesLocks() noexcept { return TIDEWELL_COUNTS_C_ALLOCATION != 0; }
} // namespace tidewell::test

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// Does not go through allocate(), which throws: this form must report failure as null.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

// Every operator new above ends in malloc or posix_memalign, and free takes memory from both,
// aligned or not. A new form added above must keep to that.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

#if TIDEWELL_COUNTS_C_ALLOCATION
extern "C"
{
// glibc's own entry points. Forwarding to them keeps the replacements below from calling
// themselves and needs no dlsym lookup, which could itself allocate.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void* __libc_valloc (std::size_t);
void* __libc_pvalloc (std::size_t);

void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

// Counts every call, even one that shrinks the block or leaves it in place.
void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    // Failure is reported through the return value, as callers of posix_memalign expect, rather
    // than through errno.
    return *result != nullptr ? 0 : ENOMEM;
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

// The obsolete aligned forms too: some libraries (FFTW among them) still allocate with them.
void* memalign (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* valloc (std::size_t size)
{
    noteAllocation();
    return __libc_valloc (size);
}

void* pvalloc (std::size_t size)
{
    noteAllocation();
    return __libc_pvalloc (size);
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // Looked up without a guarded static, whose initialisation could itself lock.
    using Lock = int (*) (pthread_mutex_t*);
    static std::atomic<Lock> real { nullptr };
    auto realLock = real.load();

    // Threads that race here look up the same function and store the same address, so the lookup
    // needs no lock.
    if (realLock == nullptr)
    {
        // RTLD_NEXT skips this definition and finds the one in the libraries loaded after it.
        realLock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        real.store (realLock);
    }

    if (counting)
        lockCount.fetch_add (1, std::memory_order_relaxed);

    return realLock (mutex);
}
}
#endif

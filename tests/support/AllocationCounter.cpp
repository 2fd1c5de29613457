/*
 * Counts heap allocations for tests in two ways. ScopedAllocationCounter takes a snapshot of a
 * per-thread total and raises a per-thread flag, so it counts only the calls its own thread makes
 * while a counter lives. In sanitized builds only global operator new and its array and nothrow
 * forms are replaced, and live-block counting reports itself unavailable. Otherwise the C
 * allocator entry points are replaced over glibc's __libc_ functions. There, each call feeds the
 * per-thread count, and a process-wide atomic tracks blocks handed out and not yet freed.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (memory_sanitizer)
  #define VESK_SANITIZED_HEAP 1
 #endif
#endif
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define VESK_SANITIZED_HEAP 1
#endif

namespace
{
    // Thread-local state keeps other threads' allocations out of a test's count and needs no
    // atomics.
    thread_local bool counting = false;
    thread_local std::size_t allocations = 0;

    inline void countAllocation() noexcept
    {
        if (counting)
            ++allocations;
    }
}

ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startCount (allocations), wasCounting (counting)
{
    // The difference from startCount is the count: a total of 40 at construction and 43 later
    // gives getCount 3.
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter() noexcept
{
    // Restoring rather than clearing the flag keeps an outer counter counting after an inner one
    // is destroyed.
    counting = wasCounting;
}

std::size_t ScopedAllocationCounter::getCount() const noexcept
{
    return allocations - startCount;
}

#if VESK_SANITIZED_HEAP
// The sanitizers own malloc; count what goes through operator new.
namespace
{
    void* allocate (std::size_t size)
    {
        countAllocation();

        // Asking for one byte when the size is zero keeps operator new from returning null, so the
        // throw only reports real exhaustion.
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

bool canCountLiveHeapBlocks() noexcept     { return false; }
long long getLiveHeapBlocks() noexcept      { return 0; }

void* operator new (std::size_t size)                                   { return allocate (size); }
void* operator new[] (std::size_t size)                                 { return allocate (size); }
// Counted before the attempt, so a failed nothrow allocation still adds one; on failure it returns
// null instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { countAllocation(); return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { countAllocation(); return std::malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept                                 { std::free (p); }
void operator delete[] (void* p) noexcept                               { std::free (p); }

// Code compiled with sized deallocation (the prebuilt GoogleTest) frees through these; clang
// does not declare them in C++17 unless asked to.
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
void operator delete (void* p, std::size_t) noexcept                    { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                  { std::free (p); }
#else
// glibc lets a program interpose the C allocator: counting there catches operator new and
// JUCE's HeapBlock alike.
namespace
{
    std::atomic<long long> liveBlocks { 0 };

    // Only a block actually handed out raises the live count, so failed allocations leave it
    // unchanged.
    inline void* counted (void* block) noexcept
    {
        if (block != nullptr)
            liveBlocks.fetch_add (1, std::memory_order_relaxed);

        return block;
    }
}

bool canCountLiveHeapBlocks() noexcept     { return true; }
long long getLiveHeapBlocks() noexcept      { return liveBlocks.load(); }

extern "C"
{
    // These are glibc's own implementations; calling them directly keeps the replacements below
    // from calling themselves.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)                     { countAllocation(); return counted (__libc_malloc (size)); }
    void* calloc (std::size_t n, std::size_t size)      { countAllocation(); return counted (__libc_calloc (n, size)); }
    void* memalign (std::size_t align, std::size_t size) { countAllocation(); return counted (__libc_memalign (align, size)); }
    void* aligned_alloc (std::size_t align, std::size_t size) { countAllocation(); return counted (__libc_memalign (align, size)); }

    void* realloc (void* p, std::size_t size)
    {
        countAllocation();
        // A failed realloc of an existing block with a non-zero size returns null and leaves the
        // old block alive, so neither branch below changes the count.
        auto* result = __libc_realloc (p, size);

        // A new block from nothing, or a block given back (size 0); a moved block is still one.
        if (p == nullptr && result != nullptr)
            liveBlocks.fetch_add (1, std::memory_order_relaxed);
        else if (p != nullptr && size == 0 && result == nullptr)
            liveBlocks.fetch_sub (1, std::memory_order_relaxed);

        return result;
    }

    int posix_memalign (void** out, std::size_t align, std::size_t size)
    {
        countAllocation();
        *out = counted (__libc_memalign (align, size));
        // Failure leaves *out null as well as returning the error code.
        return *out != nullptr ? 0 : 12; // ENOMEM
    }

    void free (void* p)
    {
        // free of null does nothing, so it is not counted; every non-null free matches one
        // allocation counted above.
        if (p != nullptr)
            liveBlocks.fetch_sub (1, std::memory_order_relaxed);

        __libc_free (p);
    }
}
#endif

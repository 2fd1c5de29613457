#pragma once

#include <cstddef>

/** The heap blocks allocated and not yet freed, by every thread of the process, counted where
    the C allocator is entered (malloc and its relatives, free). Unlike the allocator's own
    statistics it is blind to blocks that the allocator keeps cached for reuse, so two readings
    in the same steady state agree exactly unless something was leaked.

    Only builds without a sanitizer count: there the sanitizer owns the allocator (and
    LeakSanitizer checks for leaks itself); canCountLiveHeapBlocks says which.
*/
bool canCountLiveHeapBlocks() noexcept;
long long getLiveHeapBlocks() noexcept;

/** Counts the global operator new calls made by the current thread while it is alive. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter() noexcept;

    std::size_t getCount() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t startCount;
    bool wasCounting;
};

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if ! (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
// glibc's allocator under its own names, for the counting replacements below.
extern "C" void* __libc_malloc (std::size_t size);
extern "C" void* __libc_calloc (std::size_t count, std::size_t size);
extern "C" void* __libc_realloc (void* memory, std::size_t size);
#endif

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };
std::atomic<std::size_t> largest { 0 };

void countOne (std::size_t size) noexcept
{
    if (! counting)
        return;

    allocations.fetch_add (1);
    auto seen = largest.load();
    while (seen < size && ! largest.compare_exchange_weak (seen, size))
    {}
}

// The memory behind operator new: glibc's malloc directly where malloc itself
// counts, so that one allocation is counted once.
void* uncountedMalloc (std::size_t size) noexcept
{
#if ! (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
    return __libc_malloc (size == 0 ? 1 : size);
#else
    return std::malloc (size == 0 ? 1 : size);
#endif
}

void* countedAllocation (std::size_t size)
{
    countOne (size);

    if (auto* memory = uncountedMalloc (size))
        return memory;

    throw std::bad_alloc();
}
} // namespace

namespace AllocationCounter
{
void start()
{
    allocations = 0;
    largest = 0;
    counting = true;
}

int stop()
{
    counting = false;
    return allocations.load();
}

std::size_t largestSize()
{
    return largest.load();
}
} // namespace AllocationCounter

#if ! (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
extern "C" void* malloc (std::size_t size)
{
    countOne (size);
    return __libc_malloc (size);
}
extern "C" void* calloc (std::size_t count, std::size_t size)
{
    countOne (count * size);
    return __libc_calloc (count, size);
}
extern "C" void* realloc (void* memory, std::size_t size)
{
    countOne (size);
    return __libc_realloc (memory, size);
}
#endif

void* operator new (std::size_t size)
{
    return countedAllocation (size);
}
void* operator new[] (std::size_t size)
{
    return countedAllocation (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    countOne (size);
    return uncountedMalloc (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    countOne (size);
    return uncountedMalloc (size);
}
void operator delete (void* memory) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}
void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

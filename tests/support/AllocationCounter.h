#pragma once

#include <cstddef>

// Counts the global allocations that the calling thread makes while counting
// is on, so a test can show that the audio path allocates nothing. Linking
// AllocationCounter.cpp replaces the executable's global allocation
// functions, and outside the sanitizer builds also malloc, calloc and realloc
// (which JUCE's HeapBlock, and so AudioBuffer, allocates with); plug-ins it
// loads bind to them too. Other threads (the framework's timers) are not
// counted.
namespace AllocationCounter
{
// Whether malloc, calloc and realloc are counted: not under AddressSanitizer
// or ThreadSanitizer, whose own allocators must stay in place.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool countsMalloc = false;
#else
inline constexpr bool countsMalloc = true;
#endif

void start();

// Stops counting and returns how many allocations were counted since start().
int stop();

// The size in bytes of the largest allocation counted since the last start().
std::size_t largestSize();

template <typename Work>
int allocationsDuring (Work&& work)
{
    start();
    work();
    return stop();
}
} // namespace AllocationCounter

#pragma once

// Counts the global allocations that the calling thread makes while counting
// is on, so a test can show that the audio path allocates nothing. Linking
// AllocationCounter.cpp replaces the executable's global allocation
// functions; plug-ins it loads bind to them too. Other threads (the
// framework's timers) are not counted.
namespace AllocationCounter
{
void start();

// Stops counting and returns how many allocations were counted since start().
int stop();

template <typename Work>
int allocationsDuring (Work&& work)
{
    start();
    work();
    return stop();
}
} // namespace AllocationCounter

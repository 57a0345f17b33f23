#pragma once

#include <juce_core/juce_core.h>

namespace TestSupport
{
// Calls `step` (one turn of a message loop) until `done` holds or `timeoutMs`
// has passed; returns whether it holds. The timeout only bounds a failing test.
template <typename Predicate, typename Step>
bool waitUntil (Predicate&& done, Step&& step, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        step();
    }

    return true;
}
} // namespace TestSupport

#pragma once

#include <juce_events/juce_events.h>

namespace juce::detail
{
// JUCE's own dispatcher for one message of the Linux event loop (its plug-in
// client drives the loop through it too). The shared code is built without
// modal loops, so MessageManager::runDispatchLoopUntil is not available.
// Tests reach it only through this header: a JUCE update that renames it
// breaks the build here and nowhere else.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace MessageLoop
{
// Handles one waiting message or event of the message thread (a posted
// message, a timer, an X event, a polled file descriptor); false when nothing
// was waiting.
inline bool dispatchOne()
{
    return juce::detail::dispatchNextMessageOnSystemQueue (true);
}

// Handles one waiting message, or sleeps a millisecond when there is none.
inline void dispatchOneOrNap()
{
    if (! dispatchOne())
        juce::Thread::sleep (1);
}

// Runs the message loop for a while: timers, async updates, repaints.
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    while (juce::Time::getMillisecondCounter() < end)
        dispatchOneOrNap();
}

// Runs the message loop until `done` holds or `timeoutMs` has passed; returns
// whether it holds. The timeout only bounds a failing test.
template <typename Predicate>
bool pumpUntil (Predicate&& done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        dispatchOneOrNap();
    }

    return true;
}
} // namespace MessageLoop

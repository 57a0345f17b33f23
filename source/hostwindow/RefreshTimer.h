#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Calls a function on the message thread at a fixed interval, like a
// juce::Timer, but each tick wakes only the message thread, once: a kernel
// timer (timerfd) is polled by JUCE's Linux event loop, which a plug-in's
// wrapper hands to the host's run loop. A juce::Timer's shared thread hands
// every tick over to the message thread, several thread switches each, which
// is most of what an open editor costs while nothing changes on it.
//
// Ticks come on a fixed schedule; ticks missed while the message thread was
// busy give one call, not a burst. Should the kernel timer be unavailable, a
// juce::Timer stands in. Start, stop and destroy it on the message thread.
//
// Depends on: juce::LinuxEventLoop::registerFdCallback, whose descriptors the
// message loop polls in a standalone program and the plug-in wrappers poll
// through the host's run loop. A JUCE update that stops polling them shows in
// RefreshTimerTest (no ticks) and in the editor refresh tests.
class RefreshTimer
{
public:
    explicit RefreshTimer (std::function<void()> onTick);
    ~RefreshTimer();

    void start (int intervalMs);
    void stop();
    bool isRunning() const noexcept { return running; }

private:
    struct FallbackTimer final : juce::Timer
    {
        explicit FallbackTimer (RefreshTimer& owner)
            : refresh (owner)
        {}
        void timerCallback() override { refresh.tick(); }
        RefreshTimer& refresh;
    };

    void tick();
    bool readExpirations();

    std::function<void()> tickCallback;
    FallbackTimer fallback { *this };
    int timerFd = -1;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RefreshTimer)
};

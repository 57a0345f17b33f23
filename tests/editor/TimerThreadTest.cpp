// JUCE's timer thread, which every juce::Timer in the plug-in shares (the
// parameter tree's among them): it sleeps until its next timer is due, a
// timer's first callback never comes before its interval, and the approximate
// millisecond counter stays current while the thread sleeps.
#include "EditorTestSupport.h"
#include "ThreadUsage.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// A timer that notes when it was started and when it was first called.
struct FirstCallTimer final : juce::Timer
{
    void start (int intervalMs)
    {
        startedAt = juce::Time::getMillisecondCounterHiRes();
        called = false;
        startTimer (intervalMs);
    }

    void timerCallback() override
    {
        if (! called)
            firstCallAt = juce::Time::getMillisecondCounterHiRes();
        called = true;
    }

    double startedAt = 0.0;
    double firstCallAt = 0.0;
    bool called = false;
};

struct IdleTimer final : juce::Timer
{
    void timerCallback() override {}
};

// How often every thread of this process but the calling one has gone to
// sleep and been woken again.
long otherThreadsWakeUps()
{
    const auto self = static_cast<long> (gettid());
    long total = 0;

    for (const auto& [id, thread] : ThreadUsage::now())
        if (id != self)
            total += thread.wakeUps;

    return total;
}

TEST (TimerThread, SleepsUntilItsNextTimerIsDue)
{
    // One timer every 2 s, slower than the parameter tree's at rest. The
    // thread used to wake at least every 100 ms whatever its timers were.
    IdleTimer timer;
    timer.startTimer (2000);
    EditorTest::pumpMessages (200);

    const auto before = otherThreadsWakeUps();
    EditorTest::pumpMessages (4000);
    const auto wakeUps = otherThreadsWakeUps() - before;

    // Two callbacks, each a few wake-ups (the due time, the hand-over to the
    // message thread and back); a thread that woke every 100 ms would need
    // 40 for its naps alone.
    EXPECT_LT (wakeUps, 25) << "the timer thread woke " << wakeUps << " times in 4 s";
}

TEST (TimerThread, AFirstCallbackComesAFullIntervalAfterTheTimerStarts)
{
    // The thread is asleep, waiting for a slow timer, when a second timer is
    // started or an existing one restarted.
    struct Case
    {
        const char* what;
        bool restartTheSlowTimer;
        int intervalMs;
    };

    const Case cases[] = {
        { "a new timer", false, 100 },
        { "a new timer shorter than the time slept", false, 20 },
        { "the running timer restarted", true, 150 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FirstCallTimer slow, other;
        slow.start (400);
        EditorTest::pumpMessages (250);

        auto& timer = c.restartTheSlowTimer ? slow : other;
        timer.start (c.intervalMs);
        ASSERT_TRUE (EditorTest::pumpUntil ([&] { return timer.called; }));

        // The millisecond counter the thread works in rounds down.
        EXPECT_GE (timer.firstCallAt - timer.startedAt, c.intervalMs - 1.0);
    }
}

TEST (TimerThread, TheApproximateCounterIsCurrentWhileTheThreadSleeps)
{
    IdleTimer timer;
    timer.startTimer (1000);
    EditorTest::pumpMessages (100);

    // The thread used to refresh the counter on waking, every 100 ms. The
    // margin is for this thread being preempted between the two reads.
    for (int n = 0; n < 5; ++n)
    {
        juce::Thread::sleep (170);
        const auto approximate = juce::Time::getApproximateMillisecondCounter();
        const auto exact = juce::Time::getMillisecondCounter();
        EXPECT_LE (exact - approximate, 20u) << "after " << (n + 1) * 170 << " ms asleep";
    }
}
} // namespace

// The editor's refresh clock: ticks on the message thread on a fixed schedule,
// one call for ticks missed while the thread was busy, none once stopped.
#include "EditorTestSupport.h"
#include "hostwindow/RefreshTimer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int intervalMs = 33;

TEST (RefreshTimer, TicksOnTheMessageThreadNeverBeforeTheirTime)
{
    std::vector<double> tickTimes;
    bool allOnMessageThread = true;
    RefreshTimer timer ([&] {
        allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        tickTimes.push_back (juce::Time::getMillisecondCounterHiRes());
    });

    EditorTest::pumpMessages (100);
    EXPECT_TRUE (tickTimes.empty()) << "no tick before start";

    const auto started = juce::Time::getMillisecondCounterHiRes();
    timer.start (intervalMs);
    ASSERT_TRUE (EditorTest::pumpUntil ([&] { return tickTimes.size() >= 10; }));

    EXPECT_TRUE (allOnMessageThread);
    for (std::size_t n = 0; n < tickTimes.size(); ++n)
        EXPECT_GE (tickTimes[n] - started, (double) (n + 1) * intervalMs - 1.0) << "tick " << n + 1;
}

TEST (RefreshTimer, TicksMissedWhileTheThreadWasBusyGiveOneCall)
{
    int ticks = 0;
    RefreshTimer timer ([&] { ++ticks; });
    timer.start (intervalMs);
    ASSERT_TRUE (EditorTest::pumpUntil ([&] { return ticks >= 1; }));

    // Ten intervals without the message loop running, then one pass of it.
    juce::Thread::sleep (10 * intervalMs);
    const auto before = ticks;
    MessageLoop::dispatchOne();
    EXPECT_EQ (ticks, before + 1);
}

TEST (RefreshTimer, StoppedOrDestroyedItCallsNoMore)
{
    int ticks = 0;
    {
        RefreshTimer timer ([&] { ++ticks; });
        timer.start (intervalMs);
        ASSERT_TRUE (EditorTest::pumpUntil ([&] { return ticks >= 2; }));

        timer.stop();
        EXPECT_FALSE (timer.isRunning());
        const auto whenStopped = ticks;
        EditorTest::pumpMessages (5 * intervalMs);
        EXPECT_EQ (ticks, whenStopped);

        timer.start (intervalMs);
        EXPECT_TRUE (timer.isRunning());
        ASSERT_TRUE (EditorTest::pumpUntil ([&] { return ticks > whenStopped; }));

        // Destroyed while armed, with a tick due before the loop runs again.
        juce::Thread::sleep (2 * intervalMs);
    }
    const auto whenDestroyed = ticks;
    EditorTest::pumpMessages (5 * intervalMs);
    EXPECT_EQ (ticks, whenDestroyed);
}
} // namespace

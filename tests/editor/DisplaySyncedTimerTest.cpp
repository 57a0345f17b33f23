#include "EditorTestSupport.h"
#include "editor/DisplaySyncedTimer.h"

#include <vector>

namespace
{
constexpr int intervalMs = 33;

// A small window whose timer records when it was called.
struct TimedWindow
{
    TimedWindow() { window.setSize (120, 80); }

    void putOnScreen (bool onScreen)
    {
        if (onScreen)
            EditorTest::showOnScreen (window);
        else
            window.removeFromDesktop();
    }

    // Waits for `count` further calls; false if they do not come.
    bool waitForCalls (size_t count)
    {
        const auto target = callTimesMs.size() + count;
        return EditorTest::pumpUntil ([&] { return callTimesMs.size() >= target; });
    }

    juce::Component window;
    std::vector<double> callTimesMs;
    DisplaySyncedTimer timer { window, intervalMs,
                               [this] { callTimesMs.push_back (juce::Time::getMillisecondCounterHiRes()); } };
};

TEST (DisplaySyncedTimer, FollowsTheDisplayRefreshOnScreenAndATimerOffScreen)
{
    TimedWindow w;
    w.timer.start();

    EXPECT_FALSE (w.timer.followsDisplayRefresh());
    EXPECT_TRUE (w.waitForCalls (3));

    w.putOnScreen (true);
    EXPECT_TRUE (w.timer.followsDisplayRefresh());
    EXPECT_TRUE (w.waitForCalls (3));

    w.putOnScreen (false);
    EXPECT_TRUE (EditorTest::pumpUntil ([&] { return ! w.timer.followsDisplayRefresh(); }));
    EXPECT_TRUE (w.waitForCalls (3));
}

TEST (DisplaySyncedTimer, MakesNoCallsBeforeItIsStarted)
{
    TimedWindow w;
    w.putOnScreen (true);
    EditorTest::pumpMessages (200);

    EXPECT_TRUE (w.callTimesMs.empty());
    EXPECT_FALSE (w.timer.followsDisplayRefresh());
}

// Each call waits for a display refresh, but the schedule never runs ahead:
// the n-th call comes no earlier than n intervals after the start, so a late
// call is not followed by a burst.
TEST (DisplaySyncedTimer, OnScreenTheCallsKeepToTheirSchedule)
{
    TimedWindow w;
    w.putOnScreen (true);
    EditorTest::pumpMessages (100);

    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    w.timer.start();
    ASSERT_TRUE (w.waitForCalls (20));

    for (size_t n = 0; n < w.callTimesMs.size(); ++n)
        EXPECT_GE (w.callTimesMs[n], startMs + static_cast<double> ((n + 1) * intervalMs)) << "call " << n + 1;
}
} // namespace

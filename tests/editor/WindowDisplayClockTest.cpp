// The display clock of a window on screen: it paints the window's pending
// repaints and calls its VBlank listeners, and rests while it has neither, so
// an idle window wakes nobody.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A window that counts its paints.
struct CountingWindow final : juce::Component
{
    CountingWindow() { setSize (200, 120); }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::darkgrey);
    }

    int paints = 0;
};

// How many messages and events the message thread handles in `milliseconds`.
int messagesHandledIn (int milliseconds)
{
    int count = 0;
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    while (juce::Time::getMillisecondCounter() < end)
    {
        if (MessageLoop::dispatchOne())
            ++count;
        else
            juce::Thread::sleep (1);
    }

    return count;
}

// Runs the message loop until a stretch of 250 ms passes in which nothing
// wakes the message thread; false if that does not happen within `timeoutMs`.
// A window keeps its last paint's image for 3 s and its clock runs until it
// lets the image go, so a window at rest takes a little over 3 s to settle.
bool settlesWithin (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (juce::Time::getMillisecondCounter() < end)
        if (messagesHandledIn (250) == 0)
            return true;

    return false;
}

constexpr int settleTimeoutMs = 8000;

TEST (WindowDisplayClock, AWindowAtRestWakesNothingAndEachRepaintRequestIsStillPainted)
{
    CountingWindow window;
    EditorTest::showOnScreen (window);
    ASSERT_TRUE (EditorTest::pumpUntil ([&] { return window.paints > 0; }));
    EXPECT_TRUE (settlesWithin (settleTimeoutMs)) << "the window's clock keeps waking the message thread";

    struct Case
    {
        const char* what;
        std::function<void (juce::Component&)> request;
    };

    const Case cases[] = {
        { "the whole window", [] (juce::Component& c) { c.repaint(); } },
        { "a few pixels in a corner", [] (juce::Component& c) { c.repaint (0, 0, 3, 3); } },
        { "a repaint painted at once",
          [] (juce::Component& c) {
              c.repaint();
              c.getPeer()->performAnyPendingRepaintsNow();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto paintsBefore = window.paints;
        c.request (window);
        EXPECT_TRUE (EditorTest::pumpUntil ([&] { return window.paints > paintsBefore; }, 1000));
        EXPECT_TRUE (settlesWithin (settleTimeoutMs)) << "the clock did not rest again";
    }

    // Requests made in one go still come as one paint.
    const auto paintsBefore = window.paints;
    window.repaint (0, 0, 10, 10);
    window.repaint (50, 50, 10, 10);
    window.repaint();
    EXPECT_TRUE (EditorTest::pumpUntil ([&] { return window.paints > paintsBefore; }, 1000));
    EXPECT_TRUE (settlesWithin (settleTimeoutMs));
    EXPECT_EQ (window.paints, paintsBefore + 1);
}

TEST (WindowDisplayClock, AVBlankListenerWakesTheRestingClockUntilItIsRemoved)
{
    CountingWindow window;
    EditorTest::showOnScreen (window);
    ASSERT_TRUE (EditorTest::pumpUntil ([&] { return window.paints > 0; }));
    ASSERT_TRUE (settlesWithin (settleTimeoutMs));

    int callbacks = 0;
    auto attachment = std::make_unique<juce::VBlankAttachment> (&window, [&] { ++callbacks; });
    EXPECT_TRUE (EditorTest::pumpUntil ([&] { return callbacks >= 10; }));

    attachment.reset();
    const auto callbacksWhenRemoved = callbacks;
    EXPECT_TRUE (settlesWithin (settleTimeoutMs));
    EXPECT_EQ (callbacks, callbacksWhenRemoved);
}

// The open editor with nothing changing on it wakes the message thread for its
// 33 ms refresh (30 times a second) and for nothing else: no display clock
// runs beside it (that alone would be 60 to 100 times a second).
TEST (WindowDisplayClock, AnIdleEditorOnScreenWakesOnlyForItsRefresh)
{
    Q9RAudioProcessor processor;
    auto editor = EditorTest::openEditor (processor);
    EditorTest::showOnScreen (*editor);
    const EditorTest::EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());
    ASSERT_TRUE (EditorTest::pumpUntil ([&] { return children.grValueLabel->getText() == "GR: 0.00 dB"; }));

    // The window's first paints and the image they leave behind take a few
    // seconds to settle; after that each second holds about 30 refresh ticks.
    EditorTest::pumpMessages (4000);
    EXPECT_LE (messagesHandledIn (1000), 45);
}
} // namespace

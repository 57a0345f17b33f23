#include "editor/DisplaySyncedTimer.h"

DisplaySyncedTimer::DisplaySyncedTimer (juce::Component& ownerIn, int intervalMsIn, std::function<void()> callbackIn)
    : owner (ownerIn),
      intervalMs (intervalMsIn),
      callback (std::move (callbackIn)),
      displayRefresh (&ownerIn, [this] { displayRefreshed(); })
{
    owner.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

DisplaySyncedTimer::~DisplaySyncedTimer()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    owner.removeComponentListener (this);
    stopTimer();
}

void DisplaySyncedTimer::start()
{
    running = true;
    nextDueMs = juce::Time::getMillisecondCounterHiRes() + intervalMs;
    chooseClock();
}

void DisplaySyncedTimer::timerCallback()
{
    call (juce::Time::getMillisecondCounterHiRes());
}

// Putting the component on screen, or into a component that is, arrives here.
void DisplaySyncedTimer::componentParentHierarchyChanged (juce::Component&)
{
    chooseClock();
}

// Taking a window off the screen tells no component listener, but the
// framework tells the focus listeners whenever a window goes.
void DisplaySyncedTimer::globalFocusChanged (juce::Component*)
{
    chooseClock();
}

void DisplaySyncedTimer::displayRefreshed()
{
    if (! followsDisplayRefresh())
        return;

    const auto nowMs = juce::Time::getMillisecondCounterHiRes();
    if (nowMs >= nextDueMs)
        call (nowMs);
}

void DisplaySyncedTimer::chooseClock()
{
    if (! running)
        return;

    if (owner.getPeer() != nullptr)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (intervalMs);
}

void DisplaySyncedTimer::call (double nowMs)
{
    // A fixed schedule keeps the average rate although each call waits for a
    // refresh; after a stall the schedule starts again from now rather than
    // catching up with a burst of calls.
    nextDueMs += intervalMs;
    if (nextDueMs <= nowMs)
        nextDueMs = nowMs + intervalMs;

    callback();
}

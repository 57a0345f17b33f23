#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Calls a function on the message thread every `intervalMs` milliseconds.
//
// While its component is on screen, the calls ride on the display refresh
// callbacks of the component's window. Those wake the message thread anyway
// (the window paints from them), so a window that shows nothing new adds no
// wake-ups of its own; on this platform every wake-up of a timer costs a
// handful of thread switches. A call comes on the first refresh at or after it
// is due, on a fixed schedule, so the calls keep their average rate.
//
// Off screen there is no display refresh, and an ordinary juce::Timer makes
// the calls.
class DisplaySyncedTimer final : private juce::Timer, private juce::ComponentListener, private juce::FocusChangeListener
{
public:
    DisplaySyncedTimer (juce::Component& owner, int intervalMs, std::function<void()> callback);
    ~DisplaySyncedTimer() override;

    // Starts the calls; the first one is due one interval from now.
    void start();

    // True while the display refresh drives the calls.
    bool followsDisplayRefresh() const noexcept { return running && ! isTimerRunning(); }

private:
    void timerCallback() override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void globalFocusChanged (juce::Component*) override;

    void displayRefreshed();
    void chooseClock();
    void call (double nowMs);

    juce::Component& owner;
    const int intervalMs;
    std::function<void()> callback;
    juce::VBlankAttachment displayRefresh;

    bool running = false;
    double nextDueMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplaySyncedTimer)
};

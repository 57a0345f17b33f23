#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

// Real input for tests under an X server: pointer and key events through the
// X test extension, which the server handles like a user's, and the X state a
// test checks afterwards (the input focus, windows and their geometry).
// Nothing here waits for the application: pump its messages between steps.
class X11TestInput
{
public:
    using WindowId = unsigned long;

    // Opens its own connection to the display named by DISPLAY.
    X11TestInput();
    ~X11TestInput();

    // False when there is no display or the server lacks the test extension.
    bool isAvailable() const noexcept { return available; }

    void moveTo (juce::Point<int> screenPosition);
    void pressButton();
    void releaseButton();
    void click (juce::Point<int> screenPosition);
    void doubleClick (juce::Point<int> screenPosition);

    // Presses at `from`, moves to `to` in small steps, releases there.
    void drag (juce::Point<int> from, juce::Point<int> to);

    // Presses and releases the key of an X keysym name ("8", "Return", "Escape").
    void tapKey (const char* keysymName);

    WindowId focusWindow() const;
    void setFocusWindow (WindowId window);

    // The deepest window the screen position lies in.
    WindowId windowAt (juce::Point<int> screenPosition) const;

    // A window's bounds in screen coordinates; empty when it does not exist.
    juce::Rectangle<int> screenBoundsOf (WindowId window) const;

    // The events that any client asks the server for on a window: whether key
    // presses or releases are among them, and the mask of all the others.
    struct SelectedEvents
    {
        bool keys = false;
        long others = 0;
    };

    // Empty when the window does not exist.
    std::optional<SelectedEvents> selectedEvents (WindowId window) const;

    // The mapped children of the root window, in stacking order.
    std::vector<WindowId> topLevelWindows() const;

private:
    void sync() const;

    struct _XDisplay* display = nullptr;
    bool available = false;

    JUCE_DECLARE_NON_COPYABLE (X11TestInput)
};

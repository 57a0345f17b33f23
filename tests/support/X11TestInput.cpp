#include "X11TestInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

X11TestInput::X11TestInput()
    : display (XOpenDisplay (nullptr))
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    available = display != nullptr && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
}

X11TestInput::~X11TestInput()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

void X11TestInput::sync() const
{
    if (display != nullptr)
        XSync (display, False);
}

void X11TestInput::moveTo (juce::Point<int> p)
{
    XTestFakeMotionEvent (display, -1, p.x, p.y, CurrentTime);
    sync();
}

void X11TestInput::pressButton()
{
    XTestFakeButtonEvent (display, Button1, True, CurrentTime);
    sync();
}

void X11TestInput::releaseButton()
{
    XTestFakeButtonEvent (display, Button1, False, CurrentTime);
    sync();
}

void X11TestInput::click (juce::Point<int> p)
{
    moveTo (p);
    pressButton();
    releaseButton();
}

void X11TestInput::doubleClick (juce::Point<int> p)
{
    // Both clicks reach the server at once, well inside any double-click time.
    click (p);
    pressButton();
    releaseButton();
}

void X11TestInput::drag (juce::Point<int> from, juce::Point<int> to)
{
    moveTo (from);
    pressButton();

    constexpr int steps = 10;

    for (int i = 1; i <= steps; ++i)
        moveTo (from + (to - from) * i / steps);

    releaseButton();
}

void X11TestInput::tapKey (const char* keysymName)
{
    const auto keycode = XKeysymToKeycode (display, XStringToKeysym (keysymName));
    XTestFakeKeyEvent (display, keycode, True, CurrentTime);
    XTestFakeKeyEvent (display, keycode, False, CurrentTime);
    sync();
}

X11TestInput::WindowId X11TestInput::focusWindow() const
{
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus (display, &focus, &revertTo);
    return focus;
}

void X11TestInput::setFocusWindow (WindowId window)
{
    XSetInputFocus (display, window, RevertToParent, CurrentTime);
    sync();
}

X11TestInput::WindowId X11TestInput::windowAt (juce::Point<int> p) const
{
    Window current = DefaultRootWindow (display);

    for (;;)
    {
        Window child = None;
        int x = 0, y = 0;

        if (! XTranslateCoordinates (display, DefaultRootWindow (display), current, p.x, p.y, &x, &y, &child)
            || child == None)
            return current;

        current = child;
    }
}

juce::Rectangle<int> X11TestInput::screenBoundsOf (WindowId window) const
{
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return {};

    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

std::optional<X11TestInput::SelectedEvents> X11TestInput::selectedEvents (WindowId window) const
{
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return std::nullopt;

    constexpr long keyEvents = KeyPressMask | KeyReleaseMask;
    return SelectedEvents { (attributes.all_event_masks & keyEvents) != 0, attributes.all_event_masks & ~keyEvents };
}

std::vector<X11TestInput::WindowId> X11TestInput::topLevelWindows() const
{
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<WindowId> mapped;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return mapped;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            mapped.push_back (children[i]);
    }

    XFree (children);
    return mapped;
}

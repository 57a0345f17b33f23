#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

// A private connection to the X server for reading and moving the keyboard
// input focus. libxcb is loaded at run time, as JUCE loads its X libraries, so
// the plug-in still loads on a machine without them. Every request is checked
// on this connection, so a window that has gone away yields an empty result
// instead of an X error reaching a process-wide handler that might print it.
//
// Depends on: no JUCE internals (only juce::DynamicLibrary to load libxcb),
// and on X11's core GetInputFocus and SetInputFocus requests.
class X11FocusConnection
{
public:
    using WindowId = std::uint32_t;

    // The values the server reports for "no focus" and "focus follows the pointer".
    static constexpr WindowId none = 0;
    static constexpr WindowId pointerRoot = 1;

    // Connects to the display named by DISPLAY; isOpen() tells whether it worked.
    X11FocusConnection();
    ~X11FocusConnection();

    bool isOpen() const noexcept { return connection != nullptr; }

    // The window holding the input focus (possibly none or pointerRoot).
    std::optional<WindowId> focusWindow();

    // Gives the input focus to `window`; false when the server refused it.
    bool setFocusWindow (WindowId window);

    // The window's parent, and its ancestor just below the root window (itself
    // when it is a top-level window). Empty when the window does not exist.
    std::optional<WindowId> parentOf (WindowId window);
    std::optional<WindowId> topLevelOf (WindowId window);

private:
    struct Tree
    {
        WindowId root, parent;
    };

    std::optional<Tree> queryTree (WindowId window);

    struct Functions;

    juce::DynamicLibrary library;
    std::unique_ptr<Functions> functions;
    xcb_connection_t* connection = nullptr;

    JUCE_DECLARE_NON_COPYABLE (X11FocusConnection)
};

#include "X11FocusConnection.h"

#include <xcb/xcb.h>

#include <cstdlib>

struct X11FocusConnection::Functions
{
    decltype (&xcb_connect) connect = nullptr;
    decltype (&xcb_connection_has_error) connectionHasError = nullptr;
    decltype (&xcb_disconnect) disconnect = nullptr;
    decltype (&xcb_get_input_focus) getInputFocus = nullptr;
    decltype (&xcb_get_input_focus_reply) getInputFocusReply = nullptr;
    decltype (&xcb_set_input_focus_checked) setInputFocusChecked = nullptr;
    decltype (&xcb_request_check) requestCheck = nullptr;
    decltype (&xcb_query_tree) queryTree = nullptr;
    decltype (&xcb_query_tree_reply) queryTreeReply = nullptr;

    bool load (juce::DynamicLibrary& lib)
    {
        return bind (lib, connect, "xcb_connect") && bind (lib, connectionHasError, "xcb_connection_has_error")
               && bind (lib, disconnect, "xcb_disconnect") && bind (lib, getInputFocus, "xcb_get_input_focus")
               && bind (lib, getInputFocusReply, "xcb_get_input_focus_reply")
               && bind (lib, setInputFocusChecked, "xcb_set_input_focus_checked")
               && bind (lib, requestCheck, "xcb_request_check") && bind (lib, queryTree, "xcb_query_tree")
               && bind (lib, queryTreeReply, "xcb_query_tree_reply");
    }

private:
    template <typename Function>
    static bool bind (juce::DynamicLibrary& lib, Function& function, const char* name)
    {
        function = reinterpret_cast<Function> (lib.getFunction (name));
        return function != nullptr;
    }
};

X11FocusConnection::X11FocusConnection()
    : functions (std::make_unique<Functions>())
{
    if (! library.open ("libxcb.so.1") || ! functions->load (library))
        return;

    auto* opened = functions->connect (nullptr, nullptr);

    if (functions->connectionHasError (opened) != 0)
    {
        functions->disconnect (opened);
        return;
    }

    connection = opened;
}

X11FocusConnection::~X11FocusConnection()
{
    if (connection != nullptr)
        functions->disconnect (connection);
}

std::optional<X11FocusConnection::WindowId> X11FocusConnection::focusWindow()
{
    if (connection == nullptr)
        return std::nullopt;

    xcb_generic_error_t* error = nullptr;
    auto* reply = functions->getInputFocusReply (connection, functions->getInputFocus (connection), &error);
    std::free (error);

    if (reply == nullptr)
        return std::nullopt;

    const WindowId focus = reply->focus;
    std::free (reply);
    return focus;
}

bool X11FocusConnection::setFocusWindow (WindowId window)
{
    if (connection == nullptr)
        return false;

    // Reverting to the parent matches what JUCE's windows ask for when they take the focus.
    auto* error = functions->requestCheck (
        connection, functions->setInputFocusChecked (connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME));
    const auto accepted = error == nullptr;
    std::free (error);
    return accepted;
}

std::optional<X11FocusConnection::Tree> X11FocusConnection::queryTree (WindowId window)
{
    if (connection == nullptr)
        return std::nullopt;

    xcb_generic_error_t* error = nullptr;
    auto* reply = functions->queryTreeReply (connection, functions->queryTree (connection, window), &error);
    std::free (error);

    if (reply == nullptr)
        return std::nullopt;

    const Tree tree { reply->root, reply->parent };
    std::free (reply);
    return tree;
}

std::optional<X11FocusConnection::WindowId> X11FocusConnection::parentOf (WindowId window)
{
    if (const auto tree = queryTree (window))
        return tree->parent;

    return std::nullopt;
}

std::optional<X11FocusConnection::WindowId> X11FocusConnection::topLevelOf (WindowId window)
{
    // Window trees are shallow; the bound only guards against a server that
    // answers nonsense.
    for (int depth = 0; depth < 64; ++depth)
    {
        const auto tree = queryTree (window);

        if (! tree || tree->parent == none)
            return std::nullopt;

        if (tree->parent == tree->root)
            return window;

        window = tree->parent;
    }

    return std::nullopt;
}

#include "HostKeyboardFocus.h"

namespace
{
X11FocusConnection::WindowId windowOf (const juce::ComponentPeer& peer)
{
    return static_cast<X11FocusConnection::WindowId> (
        reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
}
} // namespace

HostKeyboardFocus::HostKeyboardFocus()
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

HostKeyboardFocus::~HostKeyboardFocus()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    listenToAllWindows (false);
}

void HostKeyboardFocus::watch (juce::Component& editor)
{
    editors.add (&editor);
    editor.addMouseListener (this, true);
}

void HostKeyboardFocus::unwatch (juce::Component& editor)
{
    editor.removeMouseListener (this);
    editors.removeAllInstancesOf (&editor);
}

void HostKeyboardFocus::listenToAllWindows (bool shouldListen)
{
    if (shouldListen == listeningToAllWindows)
        return;

    listeningToAllWindows = shouldListen;

    if (shouldListen)
        juce::Desktop::getInstance().addGlobalMouseListener (this);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

X11FocusConnection* HostKeyboardFocus::getConnection()
{
    // Connect on first use: an editor that is never shown needs no X connection.
    if (! connectionTried)
    {
        connectionTried = true;
        connection = std::make_unique<X11FocusConnection>();
    }

    return connection != nullptr && connection->isOpen() ? connection.get() : nullptr;
}

bool HostKeyboardFocus::isPluginWindow (WindowId window)
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i); peer != nullptr && windowOf (*peer) == window)
            return true;

    return false;
}

void HostKeyboardFocus::mouseEnter (const juce::MouseEvent& event)
{
    // From here on a popup menu the pointer moves into is heard as well.
    listenToAllWindows (true);
    rememberHostFocus (*event.eventComponent);
}

void HostKeyboardFocus::mouseExit (const juce::MouseEvent& event)
{
    // Moving between an editor's controls, or into an open popup menu, keeps
    // the listening; leaving the plug-in ends it.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;

    const auto position = event.getScreenPosition();

    for (auto& editor : editors)
        if (editor != nullptr && editor->getScreenBounds().contains (position))
            return;

    listenToAllWindows (false);
}

void HostKeyboardFocus::mouseDown (const juce::MouseEvent&)
{
    // JUCE's window has just taken the focus for this press.
    giveFocusBackToHost();
}

void HostKeyboardFocus::mouseUp (const juce::MouseEvent&)
{
    giveFocusBackToHost();
}

void HostKeyboardFocus::globalFocusChanged (juce::Component*)
{
    // Typing into a value box has ended (Enter, Escape or a click elsewhere).
    giveFocusBackToHost();
}

void HostKeyboardFocus::rememberHostFocus (const juce::Component& underPointer)
{
    auto* peer = underPointer.getPeer();
    auto* x11 = getConnection();

    if (peer == nullptr || x11 == nullptr)
        return;

    // A window that sits inside another one is the editor the host embedded;
    // popup menus are top-level windows of their own.
    if (const auto window = windowOf (*peer); window != embeddedWindow)
    {
        const auto topLevel = x11->topLevelOf (window);

        if (topLevel && *topLevel != window)
        {
            embeddedWindow = window;
            hostParentWindow = x11->parentOf (window).value_or (X11FocusConnection::none);
            hostTopLevelWindow = *topLevel;
            hostFocusWindow = X11FocusConnection::none;
        }
    }

    const auto focus = x11->focusWindow();

    if (! focus || isPluginWindow (*focus) || *focus == hostFocusWindow)
        return;

    hostFocusWindow = *focus;
    hostFocusIsInHostWindow = focus != X11FocusConnection::none && focus != X11FocusConnection::pointerRoot
                              && x11->topLevelOf (*focus) == hostTopLevelWindow;
}

std::optional<HostKeyboardFocus::WindowId> HostKeyboardFocus::hostFocusTarget() const
{
    // The host's own choice of focus window comes first. A focus window in
    // another application is no target: a window manager that activates the
    // host on this click has moved the focus off it already.
    if (hostFocusIsInHostWindow)
        return hostFocusWindow;

    if (hostParentWindow != X11FocusConnection::none)
        return hostParentWindow;

    return std::nullopt;
}

void HostKeyboardFocus::giveFocusBackToHost()
{
    // Only text entry needs the keyboard. Any other component that JUCE
    // focused on the way (the clicked control, or a value box before and
    // after its editing) lets it go, so that nothing later pulls the X focus
    // back in on its behalf: JUCE's windows take the focus for their focused
    // component when they are brought to the front or a menu closes.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
    {
        if (dynamic_cast<juce::TextEditor*> (focused) != nullptr)
            return;

        focused->giveAwayKeyboardFocus();
    }

    auto* x11 = getConnection();

    if (x11 == nullptr)
        return;

    // Leave a focus that the plug-in does not hold where it is.
    if (const auto focus = x11->focusWindow(); ! focus || ! isPluginWindow (*focus))
        return;

    if (const auto target = hostFocusTarget())
        x11->setFocusWindow (*target);
}

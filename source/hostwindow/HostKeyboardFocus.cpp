#include "HostKeyboardFocus.h"

#include "hostwindow/WindowKeyEvents.h"

#include <algorithm>

namespace
{
X11FocusConnection::WindowId windowOf (const juce::ComponentPeer& peer)
{
    return static_cast<X11FocusConnection::WindowId> (
        reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
}
} // namespace

// Follows the X window an editor is shown in (JUCE makes a new one each time
// the editor goes into a host's window) and keeps track of whether that window
// asks for key events, so that the X server is asked only on a change.
class HostKeyboardFocus::EditorWindow : private juce::ComponentMovementWatcher
{
public:
    EditorWindow (juce::Component& editorToFollow, HostKeyboardFocus& ownerToTell)
        : ComponentMovementWatcher (&editorToFollow),
          editor (editorToFollow),
          owner (ownerToTell)
    {}

    juce::Component& getEditor() const noexcept { return editor; }

    void receiveKeys (bool shouldReceiveKeys)
    {
        auto* peer = editor.getPeer();

        if (peer == nullptr)
            return;

        // JUCE's new windows ask for key events, so a window not seen before is
        // always told.
        const auto window = windowOf (*peer);

        if (window == knownWindow && shouldReceiveKeys == receivesKeys)
            return;

        if (WindowKeyEvents::select (*peer, shouldReceiveKeys))
        {
            knownWindow = window;
            receivesKeys = shouldReceiveKeys;
        }
    }

private:
    using ComponentMovementWatcher::componentMovedOrResized;
    using ComponentMovementWatcher::componentVisibilityChanged;

    void componentPeerChanged() override
    {
        knownWindow = X11FocusConnection::none;
        owner.updateEditorWindowKeys();
    }

    void componentMovedOrResized (bool, bool) override {}
    void componentVisibilityChanged() override {}

    juce::Component& editor;
    HostKeyboardFocus& owner;
    WindowId knownWindow = X11FocusConnection::none;
    bool receivesKeys = true;

    JUCE_DECLARE_NON_COPYABLE (EditorWindow)
};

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
    editorWindows.push_back (std::make_unique<EditorWindow> (editor, *this));
    updateEditorWindowKeys();
}

void HostKeyboardFocus::unwatch (juce::Component& editor)
{
    editor.removeMouseListener (this);
    editors.removeAllInstancesOf (&editor);
    editorWindows.erase (std::remove_if (editorWindows.begin(), editorWindows.end(),
                                         [&] (const auto& window) { return &window->getEditor() == &editor; }),
                         editorWindows.end());
}

void HostKeyboardFocus::updateEditorWindowKeys()
{
    // Only text entry needs keys, and only the editor it happens in asks for
    // them; any other key is the host's.
    auto* textEntry = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());

    for (auto& window : editorWindows)
        window->receiveKeys (textEntry != nullptr && window->getEditor().isParentOf (textEntry));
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
    updateEditorWindowKeys();
    giveFocusBackToHost();
}

void HostKeyboardFocus::mouseUp (const juce::MouseEvent&)
{
    // A click on a value box opens it for typing before this is heard, so its
    // window asks for keys before the user can type.
    updateEditorWindowKeys();
    giveFocusBackToHost();
}

void HostKeyboardFocus::globalFocusChanged (juce::Component*)
{
    // Typing into a value box has started or ended (Enter, Escape or a click
    // elsewhere). The window stops asking for keys before the focus goes
    // back, so the first key the host's window can get is not taken from it.
    updateEditorWindowKeys();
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

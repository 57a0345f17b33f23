#pragma once

#include "hostwindow/X11FocusConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Keeps the keyboard with the host. JUCE's X11 windows take the input focus
// on every mouse press, which would leave the host's shortcuts dead after a
// click on a knob. Unless the user is typing into one of the plug-in's text
// fields (a knob's value box), this hands the focus straight back
// to the host window that held it before the pointer came over the plug-in,
// and hands it back again when typing ends. When the host's window cannot
// take it, the focus simply stays where it is.
//
// One instance serves every editor of the process (hold it through a
// juce::SharedResourcePointer), and only one of them can be under the pointer.
// It listens to the editors it watches and, while the pointer is over one of
// them or a popup menu is open, to all of the plug-in's windows, popup menus
// included. That process-wide listening makes JUCE poll the pointer, so it
// stops when the pointer has left: an idle editor polls nothing.
//
// Handing the focus back is not enough for keys typed while the pointer rests
// over an editor: X gives those to the plug-in's window whenever that window
// asks for them. So an editor's window asks for key events only while one of
// its value boxes is being edited, and from the moment its window is made.
//
// Depends on: JUCE's X11 peers taking the input focus on a mouse press, the
// peer's native handle being its X window, juce::Desktop's global mouse and
// focus-change listeners, and a value box being a juce::TextEditor that has
// the keyboard focus while it is edited. A JUCE update that changes any of
// these shows in the hosted editor tests that click and type (HostedEditorFocus,
// HostedEditorKeys).
class HostKeyboardFocus : private juce::MouseListener, private juce::FocusChangeListener
{
public:
    HostKeyboardFocus();
    ~HostKeyboardFocus() override;

    void watch (juce::Component& editor);
    void unwatch (juce::Component& editor);

private:
    using WindowId = X11FocusConnection::WindowId;
    class EditorWindow;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

    void listenToAllWindows (bool shouldListen);
    void updateEditorWindowKeys();
    X11FocusConnection* getConnection();
    void rememberHostFocus (const juce::Component& underPointer);
    void giveFocusBackToHost();
    std::optional<WindowId> hostFocusTarget() const;
    static bool isPluginWindow (WindowId window);

    juce::Array<juce::Component::SafePointer<juce::Component>> editors;
    std::vector<std::unique_ptr<EditorWindow>> editorWindows;
    bool listeningToAllWindows = false;

    std::unique_ptr<X11FocusConnection> connection;
    bool connectionTried = false;

    // The plug-in window the host embedded, the host's window it sits in and
    // the top-level window that holds both.
    WindowId embeddedWindow = X11FocusConnection::none;
    WindowId hostParentWindow = X11FocusConnection::none;
    WindowId hostTopLevelWindow = X11FocusConnection::none;

    // The last focus window seen outside the plug-in, and whether it belongs
    // to the same top-level window as the embedded plug-in.
    WindowId hostFocusWindow = X11FocusConnection::none;
    bool hostFocusIsInHostWindow = false;

    JUCE_DECLARE_NON_COPYABLE (HostKeyboardFocus)
};

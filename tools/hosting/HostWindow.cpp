#include "HostWindow.h"

HostWindow::HostWindow (juce::AudioPluginInstance& instance, float contentScale)
    : editor (instance.createEditorIfNeeded())
{
    setOpaque (true);

    // Like a DAW's window it keeps the keyboard for its own shortcuts when it
    // has the focus; without a focusable component of its own, JUCE would pass
    // its focus on to the embedded plug-in window.
    setWantsKeyboardFocus (true);

    if (editor == nullptr)
        return;

    // JUCE's VST3 host view passes its scale factor on to the plug-in's
    // content-scale interface and sizes itself from the plug-in's answer.
    editor->setScaleFactor (contentScale);
    addAndMakeVisible (*editor);
    setBounds (editor->getBounds().withZeroOrigin());

    addToDesktop (0);
    setVisible (true);
}

HostWindow::~HostWindow()
{
    // The plug-in's view is detached and released before the window goes.
    editor.reset();
}

void HostWindow::setContentScale (float contentScale)
{
    if (editor != nullptr)
        editor->setScaleFactor (contentScale);
}

unsigned long HostWindow::getXWindow() const
{
    if (auto* peer = getPeer())
        return static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));

    return 0;
}

void HostWindow::childBoundsChanged (juce::Component* child)
{
    if (child == editor.get())
        setSize (editor->getWidth(), editor->getHeight());
}

bool HostWindow::keyPressed (const juce::KeyPress& key)
{
    receivedKeys.push_back (key);
    return true;
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// A top-level window standing in for a DAW's: it shows a hosted plug-in's
// editor (JUCE's VST3 host view, which embeds the plug-in's own X window) at
// a content scale, as a host on a high-resolution screen asks for it, and
// its X window can hold the keyboard focus the way a DAW's window does. Like
// a DAW's shortcuts it takes every key press that reaches it, and keeps a
// record of them.
// Placed at the screen's top-left corner; its size follows the editor's.
class HostWindow : public juce::Component
{
public:
    // Opens the instance's editor at `contentScale`; check hasEditor() after.
    HostWindow (juce::AudioPluginInstance& instance, float contentScale);
    ~HostWindow() override;

    bool hasEditor() const noexcept { return editor != nullptr; }
    juce::AudioProcessorEditor& getEditor() { return *editor; }

    // Tells the plug-in's view a new content scale, as a host does when its
    // window moves to a screen of another scale.
    void setContentScale (float contentScale);

    // The top-level X window, or 0 before it is on screen.
    unsigned long getXWindow() const;

    // The key presses the window has taken, oldest first.
    const std::vector<juce::KeyPress>& getReceivedKeys() const noexcept { return receivedKeys; }
    void clearReceivedKeys() { receivedKeys.clear(); }

    void childBoundsChanged (juce::Component* child) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<juce::KeyPress> receivedKeys;

    JUCE_DECLARE_NON_COPYABLE (HostWindow)
};

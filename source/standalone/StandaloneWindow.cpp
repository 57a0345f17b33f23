/*
 * Builds the window around one content component that stacks the control strip on the plug-in's
 * editor. The content takes its size from the editor, and the window takes its size from the
 * content. Closing the window destroys nothing itself but asks the app to quit, so the audio
 * object is still there when the content goes.
 */
#include "StandaloneWindow.h"

// Owns the editor, which may be null when the processor offers none; each use tests for that.
class StandaloneWindow::Content : public juce::Component
{
public:
    explicit Content (StandaloneAudio& audioToShow)
        : audio (audioToShow),
          strip (audioToShow),
          editor (audioToShow.getProcessor().createEditorIfNeeded())
    {
        addAndMakeVisible (strip);

        if (editor != nullptr)
            addAndMakeVisible (editor.get());

        // Without an editor a 600 x 300 area stands in, which makes the content 600 x 334 with the
        // strip.
        const auto editorBounds = editor != nullptr ? editor->getBounds() : juce::Rectangle<int> (600, 300);
        setSize (editorBounds.getWidth(), ControlStrip::height + editorBounds.getHeight());
    }

    ~Content() override
    {
        if (editor != nullptr)
        {
            // The processor keeps a pointer to its active editor and must be told to forget it
            // before the editor is deleted.
            audio.getProcessor().editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    void resized() override
    {
        auto area = getLocalBounds();
        strip.setBounds (area.removeFromTop (ControlStrip::height));

        // Only moved, not resized, so the editor keeps the size it chose.
        if (editor != nullptr)
            editor->setTopLeftPosition (area.getTopLeft());
    }

    ControlStrip& getStrip() noexcept { return strip; }

private:
    StandaloneAudio& audio;
    ControlStrip strip;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

StandaloneWindow::StandaloneWindow (StandaloneAudio& audio)
    : juce::DocumentWindow ("Q9R", juce::Colour (0xff1b2129),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    // The window deletes the content; true makes it follow the content's size.
    setContentOwned (new Content (audio), true);
    setResizable (false, false);
}

StandaloneWindow::~StandaloneWindow()
{
    clearContentComponent();
}

void StandaloneWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

ControlStrip& StandaloneWindow::getControlStrip() noexcept
{
    // The cast holds because the constructor installs a Content and nothing here replaces it.
    return static_cast<Content*> (getContentComponent())->getStrip();
}

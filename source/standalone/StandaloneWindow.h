#pragma once

#include "ControlStrip.h"

// The app's window: the control strip above the plug-in's own editor, which
// keeps its size. Closing it asks the app to save and quit.
class StandaloneWindow : public juce::DocumentWindow
{
public:
    explicit StandaloneWindow (StandaloneAudio& audio);
    ~StandaloneWindow() override;

    void closeButtonPressed() override;

    ControlStrip& getControlStrip() noexcept;

private:
    class Content;
};

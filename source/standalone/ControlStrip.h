#pragma once

#include "StandaloneAudio.h"

// The strip above the editor: the way to the audio settings (device, sample
// rate, block size), the switch that lets the live input through, and a line
// that says which device plays, or that there is none.
class ControlStrip : public juce::Component, private juce::ChangeListener, private juce::Value::Listener
{
public:
    static constexpr int height = 34;

    explicit ControlStrip (StandaloneAudio& audioToControl);
    ~ControlStrip() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // What the status line shows: for the tests and for standard error.
    juce::String getStatusText() const { return status.getText(); }

    static constexpr auto noDeviceText = "No audio device: start JACK or PipeWire, or choose one in Audio Settings.";

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void valueChanged (juce::Value&) override;
    void updateStatus();
    void showAudioSettings();

    StandaloneAudio& audio;
    juce::TextButton settingsButton { "Audio Settings..." };
    juce::ToggleButton monitorButton { "Monitor input" };
    juce::Label status;
    juce::Value monitorInput;
};

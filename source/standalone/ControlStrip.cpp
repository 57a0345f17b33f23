/*
 * Lays out two buttons and a status line, and keeps them in step with the audio object it refers
 * to. The toggle button shares its value with the audio object, so a click changes the input
 * switch without a handler here. Changes of device arrive from the device manager, changes of the
 * switch through a listener, and both end in updateStatus(), which builds the line afresh. The
 * audio object must outlive the strip, whose destructor still uses it.
 */
#include "ControlStrip.h"

#include "palette/Palette.h"

namespace
{
constexpr int settingsWidth = 500;
constexpr int settingsHeight = 360;
} // namespace

ControlStrip::ControlStrip (StandaloneAudio& audioToControl)
    : audio (audioToControl)
{
    settingsButton.setComponentID ("audioSettings");
    settingsButton.onClick = [this] { showAudioSettings(); };
    addAndMakeVisible (settingsButton);

    monitorButton.setComponentID ("monitorInput");
    monitorButton.setTooltip ("Off at first start, so a microphone is not sent to the speakers by surprise");
    monitorButton.getToggleStateValue().referTo (audio.monitorInput());
    addAndMakeVisible (monitorButton);

    status.setComponentID ("status");
    status.setColour (juce::Label::textColourId, Palette::panelText());
    status.setFont (Palette::plainFont (14.0f));
    addAndMakeVisible (status);

    // A Value of the strip's own, tied to the same source as the button, so the listener hears a
    // change from either the button or setInputMonitored().
    monitorInput.referTo (audio.monitorInput());
    monitorInput.addListener (this);
    audio.getDeviceManager().addChangeListener (this);
    updateStatus();
}

ControlStrip::~ControlStrip()
{
    audio.getDeviceManager().removeChangeListener (this);
    monitorInput.removeListener (this);
}

void ControlStrip::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b2129));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (getLocalBounds().removeFromBottom (1));
}

// Takes slices from the left and gives the status line the rest. With the 6 px margin the buttons
// start at x 6 and 146, and the status at 282.
void ControlStrip::resized()
{
    auto area = getLocalBounds().reduced (6, 5);
    settingsButton.setBounds (area.removeFromLeft (130));
    area.removeFromLeft (10);
    monitorButton.setBounds (area.removeFromLeft (130));
    area.removeFromLeft (6);
    status.setBounds (area);
}

void ControlStrip::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateStatus();
}

void ControlStrip::valueChanged (juce::Value&)
{
    updateStatus();
}

// Without a device the switch has no bearing on the text. With one, a muted input adds a suffix,
// as in "JACK: system, 48000 Hz, 256 samples - input muted".
void ControlStrip::updateStatus()
{
    if (! audio.hasDevice())
    {
        status.setText (noDeviceText, juce::dontSendNotification);
        return;
    }

    auto text = audio.describeDevice();

    if (! static_cast<bool> (audio.monitorInput().getValue()))
        text += " - input muted";

    status.setText (text, juce::dontSendNotification);
}

void ControlStrip::showAudioSettings()
{
    // Up to two inputs and two outputs, no MIDI choices, channels shown as stereo pairs, advanced
    // options in plain view. The selector acts on the device manager directly, so there is no
    // result to collect.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (audio.getDeviceManager(), 0, 2, 0, 2, false,
                                                                          false, true, false);
    // Sized before the dialog takes it, since the dialog fits itself to its content.
    selector->setSize (settingsWidth, settingsHeight);

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (selector.release());
    options.dialogTitle = "Audio Settings";
    options.componentToCentreAround = getTopLevelComponent();
    options.dialogBackgroundColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    // Returns at once; the dialog is modal, owns the selector and deletes itself when closed.
    options.launchAsync();
}

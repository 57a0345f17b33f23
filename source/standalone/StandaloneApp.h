#pragma once

#include "AppSettings.h"
#include "StandaloneAudio.h"
#include "StandaloneWindow.h"
#include "TerminationSignals.h"

// The app: restores the settings, opens the audio device and the window, and
// on quitting (from the window, or on SIGTERM, SIGINT or SIGHUP) stores the
// audio set-up, the input switch, the plug-in's state and the window's place.
class StandaloneApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String&) override {}

private:
    void restorePluginState();
    void restoreWindowPosition();
    void storeEverything();

    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<StandaloneAudio> audio;
    std::unique_ptr<StandaloneWindow> window;
    std::unique_ptr<TerminationSignals> signals;
};

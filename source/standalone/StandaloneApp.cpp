/*
 * Ties the app's parts together over its life. Starting goes from settings to audio to window to
 * signal handling, each step relying on the ones before it. Requests to quit, from the window or a
 * signal, meet in systemRequestedQuit(), which waits for modal components to close. Then
 * shutdown() copies the live state into the settings, takes window and audio down and writes the
 * file.
 */
#include "StandaloneApp.h"

#include <iostream>

namespace Keys
{
// These names are the keys in the settings file; a renamed key no longer finds the value saved
// under the old one.
constexpr auto audioSetup = "audioSetup";
constexpr auto monitorInput = "monitorInput";
constexpr auto pluginState = "pluginState";
constexpr auto windowX = "windowX";
constexpr auto windowY = "windowY";
} // namespace Keys

namespace
{
void warn (const juce::String& message)
{
    std::cerr << "q9r: " << message << std::endl;
}
} // namespace

const juce::String StandaloneApp::getApplicationName()
{
    return JucePlugin_Name;
}

const juce::String StandaloneApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void StandaloneApp::initialise (const juce::String&)
{
    // Checked before anything is made, so shutdown() finds no settings and no audio and leaves the
    // file untouched.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        warn ("cannot open a window: no display (is DISPLAY set?)");
        setApplicationReturnValue (1);
        quit();
        return;
    }

    settings = std::make_unique<AppSettings> (AppSettings::defaultFile());
    juce::String error;

    if (! settings->load (error))
        warn (error + "; starting with the defaults");

    audio = std::make_unique<StandaloneAudio>();
    // The plug-in's state and the input switch are set before the device opens, so the first block
    // played already follows them.
    restorePluginState();
    audio->setInputMonitored (settings->getBoolValue (Keys::monitorInput, false));

    // Null when no set-up was saved, in which case openDevice() takes the default device.
    const auto savedSetup = settings->getXmlValue (Keys::audioSetup);
    const auto deviceError = audio->openDevice (savedSetup.get());

    window = std::make_unique<StandaloneWindow> (*audio);
    restoreWindowPosition();
    window->setVisible (true);

    if (deviceError.isNotEmpty())
        warn (juce::String (ControlStrip::noDeviceText) + " (" + deviceError + ")");

    // Installed last, so a signal cannot ask for an orderly quit while the parts are still being
    // made.
    signals = std::make_unique<TerminationSignals> ([this] { systemRequestedQuit(); });
}

void StandaloneApp::systemRequestedQuit()
{
    // Open dialogs and menus close first; then the app quits, saving in shutdown().
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        // Closing takes effect through the message loop, so the request is repeated after 100 ms
        // until no modal component is left. The app is looked up again instead of captured, as it
        // may be gone by then.
        juce::Timer::callAfterDelay (100, [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    quit();
}

void StandaloneApp::shutdown()
{
    // First, so that no signal calls back into the app while its parts are taken down.
    signals.reset();

    if (settings != nullptr && audio != nullptr)
    {
        // Reads the processor, the device manager and the window, so it runs before they are
        // destroyed. The window goes next, as its content refers to the audio object.
        storeEverything();
        window.reset();
        audio.reset();

        juce::String error;

        if (! settings->save (error))
        {
            warn (error);
            setApplicationReturnValue (1);
        }
    }

    window.reset();
    audio.reset();
}

// The text is JUCE's own base-64 form, written by toBase64Encoding() in storeEverything(). A value
// that does not decode, or decodes to no bytes, leaves the processor as it was built.
void StandaloneApp::restorePluginState()
{
    juce::MemoryBlock state;

    if (state.fromBase64Encoding (settings->getValue (Keys::pluginState)) && state.getSize() > 0)
        audio->getProcessor().setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

void StandaloneApp::restoreWindowPosition()
{
    // Back where it was when that place is still on a screen; compared, not
    // measured, so that any number in the file is harmless.
    if (settings->containsKey (Keys::windowX) && settings->containsKey (Keys::windowY))
    {
        const juce::Point<int> saved (settings->getIntValue (Keys::windowX), settings->getIntValue (Keys::windowY));

        // Only the top left corner is tested. A corner saved at (2500, 100) on a second screen
        // lies in no display once a single 1920 x 1080 one is left, so the window is centred.
        for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        {
            if (display.userArea.contains (saved))
            {
                window->setTopLeftPosition (saved);
                return;
            }
        }
    }

    window->centreWithSize (window->getWidth(), window->getHeight());
}

void StandaloneApp::storeEverything()
{
    juce::MemoryBlock state;
    audio->getProcessor().getStateInformation (state);
    settings->setValue (Keys::pluginState, state.toBase64Encoding());
    settings->setValue (Keys::monitorInput, static_cast<bool> (audio->monitorInput().getValue()));

    // Without an XML set-up from the device manager, the value loaded at start stays in the
    // settings.
    if (const auto setup = audio->getDeviceManager().createStateXml())
        settings->setValue (Keys::audioSetup, setup.get());

    if (window != nullptr)
    {
        settings->setValue (Keys::windowX, window->getX());
        settings->setValue (Keys::windowY, window->getY());
    }
}

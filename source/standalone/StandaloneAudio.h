#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <memory>

// The processor playing through the computer's audio device: JACK (or
// PipeWire's JACK) when a server is running, ALSA otherwise. The live input
// reaches the processor only while `monitorInput` is on; until the user turns
// it on, the processor hears silence, so a microphone is never routed to the
// speakers by surprise.
class StandaloneAudio : private juce::AudioIODeviceCallback, private juce::Value::Listener
{
public:
    StandaloneAudio();
    ~StandaloneAudio() override;

    // Opens the device `savedSetup` names (from AudioDeviceManager::createStateXml),
    // or the default one. An empty string when a device is open, otherwise why not.
    juce::String openDevice (const juce::XmlElement* savedSetup);

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }

    // A bool: on while the live input is heard. The audio thread learns of a
    // change through the message thread; setInputMonitored tells it at once.
    juce::Value& monitorInput() noexcept { return monitorInputValue; }
    void setInputMonitored (bool shouldBeHeard);

    bool hasDevice() const noexcept { return deviceManager.getCurrentAudioDevice() != nullptr; }

    // "JACK: system, 48000 Hz, 256 samples", or an empty string without a device.
    juce::String describeDevice() const;

private:
    // JACK is asked first, so that with a server running the app joins it
    // instead of taking the sound card from under it.
    class JackFirstDeviceManager : public juce::AudioDeviceManager
    {
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;
    };

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void valueChanged (juce::Value& value) override;

    std::unique_ptr<juce::AudioProcessor> processor;
    JackFirstDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;

    juce::Value monitorInputValue { juce::var (false) };
    std::atomic<bool> inputHeard { false };
    juce::AudioBuffer<float> silence;
    std::vector<const float*> silentChannels;
    std::vector<float*> outputChunk;

    JUCE_DECLARE_NON_COPYABLE (StandaloneAudio)
};

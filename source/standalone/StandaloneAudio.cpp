/*
 * Connects the processor to the audio device, with a switch in between that replaces the live
 * input by silence. The device manager calls this object, which passes each call on to a JUCE
 * player that runs the processor. The switch lives twice: as a Value for the interface and as an
 * atomic flag for the audio thread. The buffers for the muted path are sized when a device is
 * about to start, so the audio callback only reads the silence and fills in pointers.
 */
#include "StandaloneAudio.h"

#include <dlfcn.h>

namespace
{
constexpr int channelsPerDirection = 2;

std::unique_ptr<juce::AudioProcessor> createStandaloneProcessor()
{
    // As JUCE's own plug-in wrappers do, so the processor knows how it runs.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    // The type holds for the next processor built, so it is set just before the factory call and
    // put back right after.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return created;
}
void ignoreJackMessage (const char*) {}

// JUCE looks for a JACK server at start, and libjack prints a page of errors
// to standard error when there is none, as on any machine that plays through
// ALSA. Its messages go nowhere instead, as JUCE makes them go once it has a
// client open. JUCE opens the same library, at run time too.
void quietenJack()
{
    using MessageSetter = void (*) (void (*) (const char*));

    // The handle is not closed, so the library stays loaded and keeps these handlers when JUCE
    // opens it. Where the library or a function is absent, nothing is done.
    if (auto* jack = ::dlopen ("libjack.so.0", RTLD_LAZY | RTLD_LOCAL))
        for (const auto* name : { "jack_set_error_function", "jack_set_info_function" })
            if (auto* setter = reinterpret_cast<MessageSetter> (::dlsym (jack, name)))
                setter (ignoreJackMessage);
}
} // namespace

// The order of the list is the order of preference: with no saved choice, the manager starts from
// the first type that has devices.
void StandaloneAudio::JackFirstDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    if (auto* jack = juce::AudioIODeviceType::createAudioIODeviceType_JACK())
        types.add (jack);

    if (auto* alsa = juce::AudioIODeviceType::createAudioIODeviceType_ALSA())
        types.add (alsa);
}

StandaloneAudio::StandaloneAudio()
    : processor (createStandaloneProcessor())
{
    // Buses beyond the main ones are switched off before the player is given the processor.
    processor->disableNonMainBuses();
    monitorInputValue.addListener (this);
    player.setProcessor (processor.get());
    deviceManager.addAudioCallback (this);
}

// The callback is removed first, while the player still exists, because removing it from a running
// device calls audioDeviceStopped(). Only then does the player let go of the processor.
StandaloneAudio::~StandaloneAudio()
{
    monitorInputValue.removeListener (this);
    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();
    player.setProcessor (nullptr);
}

juce::String StandaloneAudio::openDevice (const juce::XmlElement* savedSetup)
{
    // Comes before initialise(), which builds the device types and looks for a JACK server.
    quietenJack();
    // The last argument lets the manager fall back to a default device when the saved one fails.
    // If that works, its error is dropped, since sound can be played.
    const auto error = deviceManager.initialise (channelsPerDirection, channelsPerDirection, savedSetup, true);

    if (hasDevice())
        return {};

    return error.isNotEmpty() ? error : juce::String ("no audio device was found");
}

juce::String StandaloneAudio::describeDevice() const
{
    auto* device = deviceManager.getCurrentAudioDevice();

    if (device == nullptr)
        return {};

    return device->getTypeName() + ": " + device->getName() + ", "
           + juce::String (juce::roundToInt (device->getCurrentSampleRate())) + " Hz, "
           + juce::String (device->getCurrentBufferSizeSamples()) + " samples";
}

void StandaloneAudio::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const auto inputs = device->getActiveInputChannels().countNumberOfSetBits();
    const auto outputs = device->getActiveOutputChannels().countNumberOfSetBits();

    // At least one sample long even if the device reports a block size of 0, because the muted
    // loop advances by this length and would otherwise never end.
    silence.setSize (juce::jmax (1, inputs), juce::jmax (1, device->getCurrentBufferSizeSamples()));
    silence.clear();
    // Each input points at the same silent channel, which is enough because the inputs are only
    // read.
    silentChannels.assign (static_cast<std::size_t> (inputs), silence.getReadPointer (0));
    outputChunk.assign (static_cast<std::size_t> (outputs), nullptr);

    player.audioDeviceAboutToStart (device);
}

// The flag is stored directly because a Value tells its listeners later, through the message loop.
// Called before the device opens, this makes the first block obey the switch.
void StandaloneAudio::setInputMonitored (bool shouldBeHeard)
{
    inputHeard.store (shouldBeHeard, std::memory_order_relaxed);
    monitorInputValue = shouldBeHeard;
}

// Carries a click on the strip's button, which changes the shared Value, over to the audio
// thread's flag.
void StandaloneAudio::valueChanged (juce::Value& value)
{
    inputHeard.store (static_cast<bool> (value.getValue()), std::memory_order_relaxed);
}

void StandaloneAudio::audioDeviceStopped()
{
    player.audioDeviceStopped();
}

void StandaloneAudio::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                        float* const* outputChannelData, int numOutputChannels,
                                                        int numSamples,
                                                        const juce::AudioIODeviceCallbackContext& context)
{
    // Relaxed order is enough: the flag stands alone and announces no other data. It is read once,
    // so a whole callback is either live or muted.
    if (inputHeard.load (std::memory_order_relaxed))
    {
        player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData,
                                                 numOutputChannels, numSamples, context);
        return;
    }

    // The input muted: the processor hears silence, in blocks no longer than
    // the silent buffer, in case a device delivers more than it announced.
    const auto chunkLength = silence.getNumSamples();
    // Never more channels than the pointer tables were sized for at the device's start.
    const auto silentCount = juce::jmin (numInputChannels, static_cast<int> (silentChannels.size()));
    const auto outputCount = juce::jmin (numOutputChannels, static_cast<int> (outputChunk.size()));

    // With a silent buffer of 256 samples and a callback of 600, the player runs three times, for
    // 256, 256 and 88 samples. The output pointers move on by the start of each chunk, while the
    // silent inputs begin at the same place again.
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        for (int channel = 0; channel < outputCount; ++channel)
            outputChunk[static_cast<std::size_t> (channel)] = outputChannelData[channel] + start;

        player.audioDeviceIOCallbackWithContext (silentChannels.data(), silentCount, outputChunk.data(), outputCount,
                                                 juce::jmin (chunkLength, numSamples - start), context);
    }
}

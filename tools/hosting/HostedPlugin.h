#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// Loading a plug-in through JUCE's plug-in hosting, the way a DAW does, and
// addressing its parameters by name. A plug-in is named by its bundle (a VST3
// bundle such as Q9R.vst3, or an LV2 bundle folder such as Q9R.lv2) or by its
// LV2 plug-in URI; Lv2Hosting.h says where JUCE looks for LV2 plug-ins.
namespace HostedPlugin
{
// What our programs host a plug-in at unless told otherwise.
inline constexpr double defaultSampleRate = 48000.0;
inline constexpr int defaultBlockSize = 512;

// The plug-in descriptions a host scan of the bundle or URI lists. Empty on
// failure, with the reason in `error`.
juce::OwnedArray<juce::PluginDescription> scan (const juce::String& bundleOrUri, juce::String& error);

inline juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle, juce::String& error)
{
    return scan (bundle.getFullPathName(), error);
}

// An instance of the first plug-in a scan of the bundle or URI lists, or
// nullptr with the reason in `error`.
std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& bundleOrUri, double sampleRate, int blockSize,
                                                 juce::String& error);

inline std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate, int blockSize,
                                                        juce::String& error)
{
    return load (bundle.getFullPathName(), sampleRate, blockSize, error);
}

// The parameter whose display name matches `name`, compared without case,
// spaces or punctuation ("outputgain", "Output Gain", "ar-select" all work).
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

// Sets a parameter from its value text: one of the texts a stepped parameter
// shows ("Manual", "On"), or a number within the range of any other ("4",
// "-20"; followed by the parameter's unit label, if it has one), converted by
// the plug-in itself. False, with a reason
// that names the parameter and the values it takes, for anything else.
bool setParameter (juce::AudioPluginInstance& instance, const juce::String& name, const juce::String& text,
                   juce::String& error);

// Sets parameters from "name=text" assignments.
bool setParameters (juce::AudioPluginInstance& instance, const juce::StringArray& assignments, juce::String& error);

// Prepares the instance and runs `length` frames through it in blocks of at
// most `blockSize`: `fill` writes the next input frames into the block (its
// channels beyond the input's are silent), the instance processes it in place,
// and `take` receives the output; a false from `take` stops early. Returns
// false if it stopped early.
bool renderBlocks (
    juce::AudioPluginInstance& instance, int numChannels, double sampleRate, int blockSize, juce::int64 length,
    const std::function<void (juce::AudioBuffer<float>& block, juce::int64 start, int numSamples)>& fill,
    const std::function<bool (const juce::AudioBuffer<float>& block, juce::int64 start, int numSamples)>& take);

// Runs `input` through the instance in blocks of `blockSize` frames after
// preparing it, and returns the output (as many channels as the input).
juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                 double sampleRate, int blockSize);

// Runs the message loop for a while: JUCE's plug-in hosting delivers some calls
// through the message thread.
void pumpMessages (int milliseconds);

// Installs an X error handler that ignores errors instead of ending the
// process (XErrors.h) and enables Xlib threading; needed before any
// window opens outside a JUCEApplication.
void prepareX11();
} // namespace HostedPlugin

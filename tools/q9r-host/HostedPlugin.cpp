/*
 * Finds, loads, configures and runs a VST3 plug-in for the command-line tools. Loading scans the
 * bundle and instantiates its first description; parameters are then found by a loosened name and
 * set from text, and audio goes through in blocks. The calls that can be refused put a readable
 * reason in `error`. prepareX11 belongs at the very start, ahead of other Xlib use, and the
 * message pump gives the plug-in's asynchronous work a chance to run.
 */
#include "HostedPlugin.h"

#include <X11/Xlib.h>

namespace HostedPlugin
{
namespace
{
// Drops case, spaces and punctuation, so "oversampling-x4" finds "Oversampling x4". When two
// parameters reduce to the same text, findParameter returns the first.
juce::String normalisedName (const juce::String& name)
{
    return name.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789");
}

int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;

    if (! bundle.exists())
    {
        error = "no such bundle: " + bundle.getFullPathName();
        return found;
    }

    juce::VST3PluginFormat format;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
        error = "not a loadable VST3 bundle: " + bundle.getFullPathName();

    return found;
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate, int blockSize,
                                                 juce::String& error)
{
    auto found = scan (bundle, error);

    if (found.isEmpty())
        return {};

    juce::VST3PluginFormat format;
    auto instance = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);

    // Supplies a reason when the format gave none, so a null result does not come with an empty
    // message.
    if (instance == nullptr && error.isEmpty())
        error = "the bundle's plug-in could not be instantiated";

    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    const auto wanted = normalisedName (name);

    for (auto* parameter : instance.getParameters())
        if (normalisedName (parameter->getName (256)) == wanted)
            return parameter;

    return nullptr;
}

bool setParameter (juce::AudioPluginInstance& instance, const juce::String& name, const juce::String& text,
                   juce::String& error)
{
    auto* parameter = findParameter (instance, name);

    if (parameter == nullptr)
    {
        juce::StringArray known;
        for (auto* p : instance.getParameters())
            known.add (p->getName (256));

        error = "unknown parameter '" + name + "' (known: " + known.joinIntoString (", ") + ")";
        return false;
    }

    // Parameters are set in normalised form, and getValueForText lets the parameter translate its
    // own text into that range.
    parameter->setValueNotifyingHost (parameter->getValueForText (text));
    return true;
}

bool setParameters (juce::AudioPluginInstance& instance, const juce::StringArray& assignments, juce::String& error)
{
    for (const auto& assignment : assignments)
    {
        if (! assignment.containsChar ('='))
        {
            error = "expected name=value, got '" + assignment + "'";
            return false;
        }

        // Only the first '=' splits, so a value may contain more of them; "Threshold = -18"
        // becomes "Threshold" and "-18". Assignments made before a refused one stay applied.
        if (! setParameter (instance, assignment.upToFirstOccurrenceOf ("=", false, false).trim(),
                            assignment.fromFirstOccurrenceOf ("=", false, false).trim(), error))
            return false;
    }

    return true;
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                 double sampleRate, int blockSize)
{
    // The instance runs with two channels in and out, so a mono input still needs a two-channel
    // block. Its second channel stays silent and is not copied to the output.
    const auto numChannels = juce::jmax (2, input.getNumChannels());
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    instance.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 1000 samples at a block size of 512 are processed as 512
        // and 488.
        const auto length = juce::jmin (blockSize, input.getNumSamples() - start);
        block.setSize (numChannels, length, false, false, true);
        // setSize reuses the memory and leaves old samples in it, so channels the input does not
        // fill must be silenced here.
        block.clear();

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            block.copyFrom (channel, 0, input, channel, start, length);

        // A plug-in may write events into this buffer; left in place, they would be fed back to it
        // with the next block.
        midi.clear();
        instance.processBlock (block, midi);

        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }

    instance.releaseResources();
    return output;
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void prepareX11()
{
    // Xlib requires this before any other Xlib call when several threads use it.
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}
} // namespace HostedPlugin

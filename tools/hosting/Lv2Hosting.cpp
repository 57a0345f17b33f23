#include "Lv2Hosting.h"

namespace Lv2Hosting
{
bool isPluginUri (const juce::String& text)
{
    // RFC 3986: a letter, then letters, digits, '+', '-' or '.', then ':'.
    const auto scheme = text.upToFirstOccurrenceOf (":", false, false);

    return text.containsChar (':') && scheme.isNotEmpty() && juce::CharacterFunctions::isLetter (scheme[0])
           && scheme.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.")
           && ! juce::File::isAbsolutePath (text);
}

bool namesLv2Plugin (const juce::String& bundleOrUri)
{
    if (isPluginUri (bundleOrUri))
        return true;

    if (! juce::File::isAbsolutePath (bundleOrUri))
        return false;

    const juce::File bundle (bundleOrUri);
    return bundle.getFileExtension().equalsIgnoreCase (".lv2") || bundle.getChildFile ("manifest.ttl").existsAsFile();
}

std::unique_ptr<juce::AudioPluginFormat> makeFormat()
{
    return std::make_unique<juce::LV2PluginFormat>();
}

juce::String notFound (juce::AudioPluginFormat& format, const juce::String& bundleOrUri)
{
    if (isPluginUri (bundleOrUri))
        return "no LV2 plug-in " + bundleOrUri + " in "
               + format.getDefaultLocationsToSearch().toStringWithSeparator (", ");

    return "not a loadable LV2 bundle: " + bundleOrUri + " (or a bundle in "
           + format.getDefaultLocationsToSearch().toStringWithSeparator (", ")
           + " holds the same plug-in URI and hides it)";
}

void exchangeParameterValues (juce::AudioPluginInstance& instance)
{
    if (instance.getPluginDescription().pluginFormatName != "LV2")
        return;

    const auto numChannels = juce::jmax (1, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> silence (numChannels, 1);
    silence.clear();
    juce::MidiBuffer midi;
    instance.processBlock (silence, midi);
}
} // namespace Lv2Hosting

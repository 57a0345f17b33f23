/*
 * Tells LV2 plug-ins from VST3 ones and fills in what JUCE's hosting leaves out for them, chiefly
 * the labels of parameter values. Labels are read straight from the plug-in's description with a
 * separate lilv world, then swapped for numbers in the user's assignments. That swap has to come
 * before HostedPlugin::setParameters, which would otherwise reject a label it cannot parse as a
 * number.
 */
#include "Lv2Hosting.h"

#include "CommandLine.h"
#include "HostedPlugin.h"

// The lilv that JUCE's LV2 hosting is built on, whose headers JUCE's module gives.
#include <lilv/lilv.h>

#include <algorithm>

namespace Lv2Hosting
{
bool isPluginUri (const juce::String& text)
{
    // RFC 3986: a letter, then letters, digits, '+', '-' or '.', then ':'.
    const auto scheme = text.upToFirstOccurrenceOf (":", false, false);

    // The last test keeps out a Windows path such as "C:\plugins", whose drive letter would pass
    // as a scheme.
    return text.containsChar (':') && scheme.isNotEmpty() && juce::CharacterFunctions::isLetter (scheme[0])
           && scheme.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.")
           && ! juce::File::isAbsolutePath (text);
}

// A folder counts by its extension or, under any other name, by the manifest.ttl inside it.
// Relative paths are refused because juce::File needs an absolute one, so callers resolve them
// first.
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

namespace
{
using Node = std::unique_ptr<LilvNode, decltype (&lilv_node_free)>;

// For nodes that lilv hands over to the caller; nodes borrowed from a collection must not be
// wrapped, or they would be freed twice.
Node owned (LilvNode* node)
{
    return { node, lilv_node_free };
}
} // namespace

std::vector<std::pair<juce::String, float>> scalePoints (const juce::String& bundleOrUri, const juce::String& pluginUri,
                                                         const juce::String& parameterUri)
{
    // Declared before the nodes made from it, so that it is destroyed after them.
    const std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world (lilv_world_new(), lilv_world_free);
    auto* w = world.get();

    if (isPluginUri (bundleOrUri))
    {
        // A URI does not say which bundle holds the plug-in, so all installed bundles are loaded.
        lilv_world_load_all (w);
    }
    else
    {
        // lilv expects a bundle URI to end in a slash; without it, names inside the bundle would
        // resolve against the parent folder.
        const auto folder = juce::File::addTrailingSeparator (juce::File (bundleOrUri).getFullPathName());
        lilv_world_load_bundle (w, owned (lilv_new_file_uri (w, nullptr, folder.toRawUTF8())).get());
    }

    // The manifest names the file that describes the plug-in and its parameters.
    lilv_world_load_resource (w, owned (lilv_new_uri (w, pluginUri.toRawUTF8())).get());

    const auto label = owned (lilv_new_uri (w, LILV_NS_RDFS "label"));
    const auto value = owned (lilv_new_uri (w, LILV_NS_RDF "value"));
    auto* found = lilv_world_find_nodes (w, owned (lilv_new_uri (w, parameterUri.toRawUTF8())).get(),
                                         owned (lilv_new_uri (w, LILV_NS_LV2 "scalePoint")).get(), nullptr);
    std::vector<std::pair<juce::String, float>> points;

    LILV_FOREACH (nodes, i, found)
    {
        // Borrowed from `found` and valid until that collection is freed, whereas the two lookups
        // below return nodes of their own.
        const auto* point = lilv_nodes_get (found, i);
        const auto text = owned (lilv_world_get (w, point, label.get(), nullptr));
        const auto number = owned (lilv_world_get (w, point, value.get(), nullptr));

        // A point that lacks its label or its number is left out.
        if (text != nullptr && number != nullptr)
            points.emplace_back (juce::String::fromUTF8 (lilv_node_as_string (text.get())),
                                 lilv_node_as_float (number.get()));
    }

    lilv_nodes_free (found);
    // Sorting by number gives a steady order, which is also the order the error message lists the
    // labels in.
    std::sort (points.begin(), points.end(), [] (const auto& a, const auto& b) { return a.second < b.second; });
    return points;
}

// Rewrites `assignments` in place: with a scale point "Fast" at 2, "Mode=Fast" becomes "Mode=2".
// Unknown parameters and plain numbers are left for setParameters to judge. On failure, entries
// before the refused one may already be rewritten.
bool labelsToNumbers (juce::AudioPluginInstance& instance, const juce::String& bundleOrUri,
                      juce::StringArray& assignments, juce::String& error)
{
    if (instance.getPluginDescription().pluginFormatName != "LV2")
        return true;

    for (auto& assignment : assignments)
    {
        const auto name = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
        const auto* parameter =
            dynamic_cast<juce::HostedAudioProcessorParameter*> (HostedPlugin::findParameter (instance, name));

        // JUCE's LV2 hosting names a plug-in's parameter "des:" and its URI,
        // and lists the labels itself for a parameter marked lv2:enumeration.
        if (parameter == nullptr || ! parameter->getParameterID().startsWith ("des:")
            || ! parameter->getAllValueStrings().isEmpty() || CommandLine::parseNumber (text.toStdString()))
            continue;

        // substring (4) drops "des:" and leaves the bare parameter URI.
        const auto points = scalePoints (bundleOrUri, instance.getPluginDescription().fileOrIdentifier,
                                         parameter->getParameterID().substring (4));
        if (points.empty())
            continue;

        juce::StringArray labels;
        for (const auto& [label, value] : points)
        {
            labels.add (label);
            // The match is exact, including case. The loop runs on after a match so that `labels`
            // is complete for the check below.
            if (label == text)
                assignment = name + "=" + juce::String (value);
        }

        if (! labels.contains (text))
        {
            error = "'" + text + "' is not a value of " + parameter->getName (256)
                    + " (one of: " + labels.joinIntoString (", ") + ")";
            return false;
        }
    }

    return true;
}

// An LV2 plug-in reads and writes its control values while it runs, so one frame of silence is
// processed and its output dropped. The buffer has the larger of the input and output channel
// counts, as processBlock works in place, and at least one channel.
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

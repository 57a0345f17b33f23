/*
 * Builds a plug-in instance in the condition the command line asks for, and prints its parameters.
 * Saved settings go in before the single assignments, so an assignment overrides what a state or
 * preset put there. Each failure returns an empty pointer, which also destroys the partly
 * configured instance, so callers get a fully set up plug-in or none.
 */
#include "ConfiguredInstance.h"

#include "HostedPlugin.h"
#include "PluginSettings.h"
#include "HostingCommandLine.h"
#include "Lv2Hosting.h"

namespace ConfiguredInstance
{
namespace
{
bool readFile (const CommandLine& commandLine, const Option& option, const char* what, juce::MemoryBlock& data,
               juce::String& error)
{
    const auto file = HostingCommandLine::fileOption (commandLine, option.name);

    if (! file.existsAsFile() || ! file.loadFileAsData (data))
    {
        error = "cannot read " + juce::String (what) + " file " + file.getFullPathName();
        return false;
    }

    return true;
}

juce::StringArray assignments (const CommandLine& commandLine)
{
    juce::StringArray list;
    for (const auto& assignment : commandLine.all (setOption.name))
        list.add (juce::String (assignment));
    return list;
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> load (const CommandLine& commandLine, double sampleRate, int blockSize,
                                                 juce::String& error)
{
    auto instance = HostedPlugin::load (HostingCommandLine::bundle (commandLine), sampleRate, blockSize, error);

    if (instance == nullptr)
        return {};

    juce::MemoryBlock data;

    if (commandLine.has (stateOption.name))
    {
        if (! readFile (commandLine, stateOption, "state", data, error))
            return {};

        if (! PluginSettings::loadState (*instance, data, error))
        {
            // Puts the file's name in front of the reason, so the user can tell which file was
            // refused.
            error = HostingCommandLine::fileOption (commandLine, stateOption.name).getFileName() + ": " + error;
            return {};
        }
    }

    if (commandLine.has (presetOption.name))
    {
        if (! readFile (commandLine, presetOption, "preset", data, error))
            return {};

        if (! PluginSettings::loadPreset (*instance, data, error))
        {
            error = HostingCommandLine::fileOption (commandLine, presetOption.name).getFileName() + ": " + error;
            return {};
        }
    }

    auto toSet = assignments (commandLine);

    // Both calls work on the same local list, and the order matters: labelsToNumbers goes over it
    // first, and setParameters runs only if that succeeded. Assignments are applied in sequence,
    // so the last one for a parameter wins.
    if (! Lv2Hosting::labelsToNumbers (*instance, HostingCommandLine::bundle (commandLine), toSet, error)
        || ! HostedPlugin::setParameters (*instance, toSet, error))
        return {};

    Lv2Hosting::exchangeParameterValues (*instance);
    // Gives the message loop time to deliver what the changes above have queued before the caller
    // uses the instance.
    HostedPlugin::pumpMessages (50);
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> load (const CommandLine& commandLine, juce::String& error)
{
    return load (commandLine, HostedPlugin::defaultSampleRate, HostedPlugin::defaultBlockSize, error);
}

void printParameters (juce::AudioPluginInstance& instance)
{
    int index = 0;
    for (auto* parameter : instance.getParameters())
    {
        // Padding only widens, so a name longer than 18 characters shifts its row instead of being
        // cut. The default is a normalised value, which getText turns into the parameter's own
        // wording.
        print (juce::String (index++).paddedLeft (' ', 2) + "  " + parameter->getName (64).paddedRight (' ', 18)
               + "default " + parameter->getText (parameter->getDefaultValue(), 32).paddedRight (' ', 10) + "value "
               + parameter->getCurrentValueAsText());
    }
}
} // namespace ConfiguredInstance

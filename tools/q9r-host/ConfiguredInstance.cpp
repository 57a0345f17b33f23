#include "ConfiguredInstance.h"

#include "HostedPlugin.h"
#include "PluginSettings.h"

namespace ConfiguredInstance
{
namespace
{
bool readFile (const CommandLine& commandLine, const char* option, const char* what, juce::MemoryBlock& data,
               juce::String& error)
{
    const auto file = commandLine.fileOption (option);

    if (! file.existsAsFile() || ! file.loadFileAsData (data))
    {
        error = "cannot read " + juce::String (what) + " file " + file.getFullPathName();
        return false;
    }

    return true;
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> load (const CommandLine& commandLine, double sampleRate, int blockSize,
                                                 juce::String& error)
{
    auto instance = HostedPlugin::load (commandLine.bundle, sampleRate, blockSize, error);

    if (instance == nullptr)
        return {};

    juce::MemoryBlock data;

    if (commandLine.has (stateOption))
    {
        if (! readFile (commandLine, stateOption, "state", data, error))
            return {};

        if (! PluginSettings::loadState (*instance, data, error))
        {
            error = commandLine.fileOption (stateOption).getFileName() + ": " + error;
            return {};
        }
    }

    if (commandLine.has (presetOption))
    {
        if (! readFile (commandLine, presetOption, "preset", data, error))
            return {};

        if (! PluginSettings::loadPreset (*instance, data, error))
        {
            error = commandLine.fileOption (presetOption).getFileName() + ": " + error;
            return {};
        }
    }

    if (! HostedPlugin::setParameters (*instance, commandLine.assignments, error))
        return {};

    HostedPlugin::pumpMessages (50);
    return instance;
}

void printParameters (juce::AudioPluginInstance& instance)
{
    int index = 0;
    for (auto* parameter : instance.getParameters())
    {
        print (juce::String (index++).paddedLeft (' ', 2) + "  " + parameter->getName (64).paddedRight (' ', 18)
               + "default " + parameter->getText (parameter->getDefaultValue(), 32).paddedRight (' ', 10) + "value "
               + parameter->getCurrentValueAsText());
    }
}
} // namespace ConfiguredInstance

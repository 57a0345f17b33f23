#include "Commands.h"
#include "ConfiguredInstance.h"
#include "HostedPlugin.h"

namespace
{
int describe (const CommandLine& commandLine)
{
    juce::String error;
    const auto found = HostedPlugin::scan (commandLine.bundle, error);

    if (found.isEmpty())
        return fail (error);

    for (const auto* description : found)
    {
        print ("name:     " + description->name);
        print ("vendor:   " + description->manufacturerName);
        print ("version:  " + description->version);
        print ("category: " + description->category);
        print ("format:   " + description->pluginFormatName);
    }

    auto instance = ConfiguredInstance::load (commandLine, 48000.0, 512, error);

    if (instance == nullptr)
        return fail (error);

    print ("buses:    " + juce::String (instance->getTotalNumInputChannels()) + " in, "
           + juce::String (instance->getTotalNumOutputChannels()) + " out");
    print ("parameters:");
    ConfiguredInstance::printParameters (*instance);
    return 0;
}
} // namespace

const Command describeCommand {
    "describe",
    "[--state FILE] [--preset FILE.vstpreset] [--set NAME=VALUE]...",
    "show what a host sees: name, vendor, version, category, buses and the parameters",
    "  --state FILE               load a state written by save-state first\n"
    "  --preset FILE.vstpreset    load a VST3 preset first\n"
    "  --set NAME=VALUE           set a parameter (repeatable)\n",
    { "--state", "--preset", "--set" },
    describe,
};

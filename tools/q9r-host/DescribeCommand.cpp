/*
 * Prints a plug-in's identity, channel counts and parameter table. The identity comes from
 * scanning the bundle, the rest from a configured instance, so the value column reflects any
 * state, preset or assignments while the default column gives the parameters' own defaults.
 * Nothing is printed until both the load and the scan have succeeded.
 */
#include "Commands.h"
#include "ConfiguredInstance.h"
#include "HostedPlugin.h"
#include "HostingCommandLine.h"

namespace
{
int describe (const CommandLine& commandLine)
{
    // The state, preset and assignments are checked first, so that a refused
    // one prints nothing but the reason.
    juce::String error;
    auto instance = ConfiguredInstance::load (commandLine, error);

    if (instance == nullptr)
        return fail (error);

    const auto found = HostedPlugin::scan (HostingCommandLine::bundle (commandLine), error);

    if (found.isEmpty())
        return fail (error);

    // A bundle can yield several descriptions and each is printed, but the channel counts and
    // parameters below belong to the single loaded instance.
    for (const auto* description : found)
    {
        print ("name:     " + description->name);
        print ("vendor:   " + description->manufacturerName);
        print ("version:  " + description->version);
        print ("category: " + description->category);
        print ("format:   " + description->pluginFormatName);
    }

    print ("buses:    " + juce::String (instance->getTotalNumInputChannels()) + " in, "
           + juce::String (instance->getTotalNumOutputChannels()) + " out");
    print ("parameters:");
    ConfiguredInstance::printParameters (*instance);
    return 0;
}
} // namespace

// The help text and the option list are separate fields, so a new option has to be added to both.
const Command describeCommand {
    "describe",
    "PLUGIN",
    "[--state FILE] [--preset PRESET] [--set NAME=VALUE]...",
    "show what a host sees: name, vendor, version, category, buses and the parameters",
    "  --state FILE               load a state written by save-state first\n"
    "  --preset PRESET            load a preset first (.vstpreset, or .ttl for an LV2)\n"
    "  --set NAME=VALUE           set a parameter (repeatable)\n",
    { ConfiguredInstance::stateOption, ConfiguredInstance::presetOption, ConfiguredInstance::setOption },
    describe,
};

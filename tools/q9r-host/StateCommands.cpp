#include "AtomicFileStream.h"
#include "Commands.h"
#include "ConfiguredInstance.h"
#include "PluginSettings.h"
#include "HostingCommandLine.h"

namespace
{
constexpr Option outOption { "--out" };

// Writes `data` to the command line's --out file, whole or not at all, and reports it.
int writeOut (const CommandLine& commandLine, const juce::MemoryBlock& data)
{
    const auto file = HostingCommandLine::fileOption (commandLine, outOption.name);
    juce::String error;

    if (! AtomicFiles::write (file, data, error))
        return fail (error);

    print ("wrote " + juce::String ((juce::int64) data.getSize()) + " bytes to " + file.getFullPathName());
    return 0;
}

int saveState (const CommandLine& commandLine)
{
    if (! commandLine.has (outOption.name))
        return fail ("save-state needs --out FILE");

    juce::String error;
    auto instance = ConfiguredInstance::load (commandLine, error);

    if (instance == nullptr)
        return fail (error);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return writeOut (commandLine, state);
}

int loadState (const CommandLine& commandLine)
{
    if (! commandLine.has (ConfiguredInstance::stateOption.name))
        return fail ("load-state needs --state FILE");

    juce::String error;
    auto instance = ConfiguredInstance::load (commandLine, error);

    if (instance == nullptr)
        return fail (error);

    ConfiguredInstance::printParameters (*instance);
    return 0;
}

int savePreset (const CommandLine& commandLine)
{
    if (! commandLine.has (outOption.name))
        return fail ("save-preset needs --out FILE.vstpreset");

    juce::String error;
    auto instance = ConfiguredInstance::load (commandLine, error);

    if (instance == nullptr)
        return fail (error);

    const auto preset = PluginSettings::savePreset (*instance);

    if (preset.isEmpty())
        return fail ("the plug-in gave no preset");

    return writeOut (commandLine, preset);
}
} // namespace

const Command saveStateCommand {
    "save-state",
    "BUNDLE",
    "--out FILE [--state FILE] [--preset FILE.vstpreset] [--set NAME=VALUE]...",
    "write the plug-in's state, as a host keeps it in a project",
    "  --out FILE                 the state file to write\n"
    "  --state FILE               start from a state written by save-state\n"
    "  --preset FILE.vstpreset    start from a VST3 preset\n"
    "  --set NAME=VALUE           set a parameter (repeatable)\n",
    { outOption, ConfiguredInstance::stateOption, ConfiguredInstance::presetOption, ConfiguredInstance::setOption },
    saveState,
};

const Command loadStateCommand {
    "load-state",
    "BUNDLE",
    "--state FILE [--preset FILE.vstpreset] [--set NAME=VALUE]...",
    "load a state written by save-state and list the parameters it gives",
    "  --state FILE               the state file; refused unless the plug-in takes a value from it\n"
    "  --preset FILE.vstpreset    load a VST3 preset after the state\n"
    "  --set NAME=VALUE           set a parameter afterwards (repeatable)\n",
    { ConfiguredInstance::stateOption, ConfiguredInstance::presetOption, ConfiguredInstance::setOption },
    loadState,
};

const Command savePresetCommand {
    "save-preset",
    "BUNDLE",
    "--out FILE.vstpreset [--state FILE] [--preset FILE.vstpreset] [--set NAME=VALUE]...",
    "write the plug-in's settings as a VST3 preset file, as hosts list them",
    "  --out FILE.vstpreset       the preset file to write\n"
    "  --state FILE               start from a state written by save-state\n"
    "  --preset FILE.vstpreset    start from a VST3 preset\n"
    "  --set NAME=VALUE           set a parameter (repeatable)\n",
    { outOption, ConfiguredInstance::stateOption, ConfiguredInstance::presetOption, ConfiguredInstance::setOption },
    savePreset,
};

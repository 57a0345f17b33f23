/*
 * Saves a plug-in's settings as a raw state or as a preset, and loads a state back to list what it
 * gives. The three handlers share one pattern: check the required option, load an instance with
 * the command line's state, preset and parameter settings applied, then read the result from it.
 * What is saved is therefore the outcome of those options and not just the plug-in's defaults.
 * Both kinds of saving end in the same function, which writes the file and reports it.
 */
#include "AtomicFileStream.h"
#include "Commands.h"
#include "ConfiguredInstance.h"
#include "PluginSettings.h"
#include "HostingCommandLine.h"

namespace
{
// These options are shared by the handlers, which look them up by name, and the command tables,
// which accept them, so a name is changed in one place.
constexpr Option outOption { "--out" };
constexpr Option nameOption { "--name" };
constexpr Option uriOption { "--uri" };

// Writes `data` to the command line's --out file, whole or not at all, and reports it.
int writeOut (const CommandLine& commandLine, const juce::MemoryBlock& data)
{
    // Does not check that --out was given; the handlers do so before they load the plug-in.
    const auto file = HostingCommandLine::fileOption (commandLine, outOption.name);
    juce::String error;

    if (! AtomicFiles::write (file, data, error))
        return fail (error);

    print ("wrote " + juce::String ((juce::int64) data.getSize()) + " bytes to " + file.getFullPathName());
    return 0;
}

// A missing --out is reported before the plug-in is loaded, so a mistyped command fails at once.
int saveState (const CommandLine& commandLine)
{
    if (! commandLine.has (outOption.name))
        return fail ("save-state needs --out FILE");

    juce::String error;
    auto instance = ConfiguredInstance::load (commandLine, error);

    if (instance == nullptr)
        return fail (error);

    // Filled by the plug-in itself and written as it comes, with no header added here. An empty
    // state is not treated as an error.
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return writeOut (commandLine, state);
}

int loadState (const CommandLine& commandLine)
{
    // The other commands treat --state as optional, so this one has to insist on it; otherwise it
    // would list the parameters of an instance that no state was loaded into.
    if (! commandLine.has (ConfiguredInstance::stateOption.name))
        return fail ("load-state needs --state FILE");

    juce::String error;
    // The state is applied during this load, so a refused state ends the command before anything
    // is listed.
    auto instance = ConfiguredInstance::load (commandLine, error);

    if (instance == nullptr)
        return fail (error);

    ConfiguredInstance::printParameters (*instance);
    return 0;
}

// An LV2 instance's settings as an LV2 preset, named by the command line's
// --uri and labelled with its --name.
int saveLv2Preset (const CommandLine& commandLine, juce::AudioPluginInstance& instance)
{
    // Both are needed together, and the message names both whichever one is missing.
    if (! commandLine.has (nameOption.name) || ! commandLine.has (uriOption.name))
        return fail ("an LV2 preset needs --name LABEL (the name hosts list) and --uri URI (its identity in sessions)");

    juce::String error;
    const auto preset = PluginSettings::saveLv2Preset (instance, juce::String (commandLine.text (uriOption.name)),
                                                       juce::String (commandLine.text (nameOption.name)), error);

    // The preset comes back as text, and an empty one stands for failure, with the reason in
    // `error`.
    if (preset.isEmpty())
        return fail (error);

    // The size is in UTF-8 bytes, not characters, and leaves out the terminating zero: a label "é"
    // is one character but two bytes. A character count would cut the file short.
    return writeOut (commandLine, { preset.toRawUTF8(), preset.getNumBytesAsUTF8() });
}

// Chooses the kind of preset by the loaded plug-in's format, not by the extension of the --out
// file.
int savePreset (const CommandLine& commandLine)
{
    if (! commandLine.has (outOption.name))
        return fail ("save-preset needs --out FILE (.vstpreset, or .ttl for an LV2)");

    juce::String error;
    auto instance = ConfiguredInstance::load (commandLine, error);

    if (instance == nullptr)
        return fail (error);

    // The format is known only once the instance exists, which is why the LV2 options are checked
    // after loading and not beside --out.
    if (PluginSettings::isLv2 (*instance))
        return saveLv2Preset (commandLine, *instance);

    // Refused instead of ignored, so that nobody expects the label to end up in the file.
    if (commandLine.has (nameOption.name) || commandLine.has (uriOption.name))
        return fail ("--name and --uri are for LV2 presets: hosts list a .vstpreset by its file name");

    const auto preset = PluginSettings::savePreset (*instance);

    // This call has no `error` to fill, so an empty block is the only sign of failure and the
    // message is made here.
    if (preset.isEmpty())
        return fail ("the plug-in gave no preset");

    return writeOut (commandLine, preset);
}
} // namespace

const Command saveStateCommand {
    "save-state",
    "PLUGIN",
    "--out FILE [--state FILE] [--preset PRESET] [--set NAME=VALUE]...",
    "write the plug-in's state, as a host keeps it in a project",
    "  --out FILE                 the state file to write\n"
    "  --state FILE               start from a state written by save-state\n"
    "  --preset PRESET            start from a preset (.vstpreset, or .ttl for an LV2)\n"
    "  --set NAME=VALUE           set a parameter (repeatable)\n",
    { outOption, ConfiguredInstance::stateOption, ConfiguredInstance::presetOption, ConfiguredInstance::setOption },
    saveState,
};

// There is no --out here: the result is the printed parameter list.
const Command loadStateCommand {
    "load-state",
    "PLUGIN",
    "--state FILE [--preset PRESET] [--set NAME=VALUE]...",
    "load a state written by save-state and list the parameters it gives",
    "  --state FILE               the state file; refused unless the plug-in takes a value from it\n"
    "  --preset PRESET            load a preset after the state (.vstpreset, or .ttl for an LV2)\n"
    "  --set NAME=VALUE           set a parameter afterwards (repeatable)\n",
    { ConfiguredInstance::stateOption, ConfiguredInstance::presetOption, ConfiguredInstance::setOption },
    loadState,
};

// Accepts --name and --uri whatever the plug-in is, because the table is read before the format is
// known; the handler sorts that out.
const Command savePresetCommand {
    "save-preset",
    "PLUGIN",
    "--out FILE [--name LABEL --uri URI] [--state FILE] [--preset PRESET] [--set NAME=VALUE]...",
    "write the plug-in's settings as a preset of its format, as hosts list them",
    "  --out FILE                 the preset to write: a VST3 preset (.vstpreset), or for an\n"
    "                             LV2 plug-in an LV2 preset (Turtle, .ttl)\n"
    "  --name LABEL               LV2 only: the name hosts list the preset by\n"
    "  --uri URI                  LV2 only: the preset's URI, which sessions keep\n"
    "  --state FILE               start from a state written by save-state\n"
    "  --preset PRESET            start from a preset (.vstpreset, or .ttl for an LV2)\n"
    "  --set NAME=VALUE           set a parameter (repeatable)\n",
    { outOption, nameOption, uriOption, ConfiguredInstance::stateOption, ConfiguredInstance::presetOption,
      ConfiguredInstance::setOption },
    savePreset,
};

#include "Commands.h"
#include "ConfiguredInstance.h"
#include "EditorSnapshot.h"
#include "HostedPlugin.h"

namespace
{
// The signal only has to settle the meter; it is held in memory.
constexpr double maximumSeconds = 60.0;

int snapshot (const CommandLine& commandLine)
{
    if (! commandLine.has ("--out"))
        return fail ("snapshot needs --out FILE.png");

    juce::String error;
    const auto seconds = commandLine.numberOption ("--seconds", 1.0, error);

    if (! seconds || ! commandLine.checkNumberList ("--constant", 2, error)
        || ! commandLine.checkNumberList ("--sine", 2, error))
        return fail (error);

    if (*seconds <= 0.0 || *seconds > maximumSeconds)
        return fail ("--seconds must be more than 0 and at most 60 for a snapshot");

    HostedPlugin::prepareX11();
    auto instance = ConfiguredInstance::load (commandLine, 48000.0, 512, error);

    if (instance == nullptr)
        return fail (error);

    return EditorSnapshot::run (*instance, commandLine.fileOption ("--out"), commandLine.option ("--constant"),
                                commandLine.option ("--sine"), *seconds);
}
} // namespace

const Command snapshotCommand {
    "snapshot",
    "--out FILE.png [--constant L,R | --sine HZ,DBFS] [--seconds S]\n"
    "        [--state FILE] [--preset FILE.vstpreset] [--set NAME=VALUE]...",
    "open the editor on the X display and save a picture of it",
    "  --out FILE.png             the picture to write\n"
    "  --constant L,R             run a constant signal through the plug-in first\n"
    "  --sine HZ,DBFS             or a sine (the meter shows its gain reduction)\n"
    "  --seconds S                length of that signal, at most 60 (default 1)\n"
    "  --state FILE               load a state written by save-state first\n"
    "  --preset FILE.vstpreset    load a VST3 preset first\n"
    "  --set NAME=VALUE           set a parameter (repeatable)\n",
    { "--out", "--constant", "--sine", "--seconds", "--state", "--preset", "--set" },
    snapshot,
};

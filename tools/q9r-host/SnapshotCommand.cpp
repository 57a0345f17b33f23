/*
 * Saves a picture of the plug-in's editor as a PNG, after an optional test signal has been run
 * through the plug-in. Options are checked first, then the instance is loaded with its settings,
 * the signal is rendered with its output dropped, and the editor is captured from that same
 * instance. The steps share one error string, which the failing one fills.
 */
#include "AtomicFileStream.h"
#include "Commands.h"
#include "ConfiguredInstance.h"
#include "EditorSnapshot.h"
#include "HostedPlugin.h"
#include "HostingCommandLine.h"

namespace
{
// The signal only has to settle the meter; anything longer is a mistake.
constexpr double maximumSeconds = 60.0;

int snapshot (const CommandLine& commandLine)
{
    if (! commandLine.has ("--out"))
        return fail ("snapshot needs --out FILE.png");

    // Checked even when no signal is asked for; the default of 1 then passes.
    const auto seconds = commandLine.number ("--seconds", 1.0);

    if (seconds <= 0.0 || seconds > maximumSeconds)
        return fail ("--seconds must be more than 0 and at most 60 for a snapshot");

    constexpr auto rate = HostedPlugin::defaultSampleRate;
    juce::String error;
    // Null with an empty `error` means that no signal was asked for, which is fine here: the
    // editor is then captured without any processing.
    const auto signal =
        HostingCommandLine::generatedSignal (commandLine, rate, SignalStream::framesIn (seconds, rate), error);

    if (error.isNotEmpty())
        return fail (error);

    // Placed after the option checks, so a bad option ends the command before X11 is touched.
    HostedPlugin::prepareX11();
    auto instance = ConfiguredInstance::load (commandLine, error);

    if (instance == nullptr)
        return fail (error);

    // The published gain reduction outlives processing, so the signal runs
    // first and the editor opens afterwards.
    if (signal != nullptr)
        HostedPlugin::renderBlocks (
            *instance, signal->getNumChannels(), rate, HostedPlugin::defaultBlockSize, signal->getLength(),
            [&] (juce::AudioBuffer<float>& block, juce::int64 start, int numSamples) {
                // The signal was generated at the same rate that is given to the render, so its
                // pitch and length hold.
                signal->read (block, start, numSamples);
            },
            [] (const juce::AudioBuffer<float>&, juce::int64, int) { return true; });

    const auto image = EditorSnapshot::capture (*instance, error);
    const auto outFile = HostingCommandLine::fileOption (commandLine, "--out");

    // The order matters: a missing image stops the test before it is dereferenced, and `error`
    // then holds the reason from the capture instead of the one from the write.
    if (! image || ! AtomicFiles::writePng (outFile, *image, error))
        return fail (error);

    print ("wrote " + juce::String (image->getWidth()) + " x " + juce::String (image->getHeight()) + " editor to "
           + outFile.getFullPathName());
    return 0;
}
} // namespace

// There is no --rate or --block here, since the handler uses the host's defaults for both.
const Command snapshotCommand {
    "snapshot",
    "PLUGIN",
    "--out FILE.png [--constant L,R | --sine HZ,DBFS] [--seconds S]\n"
    "        [--state FILE] [--preset PRESET] [--set NAME=VALUE]...",
    "open the editor on the X display and save a picture of it",
    "  --out FILE.png             the picture to write\n"
    "  --constant L,R             run a constant signal through the plug-in first\n"
    "  --sine HZ,DBFS             or a sine (the meter shows its gain reduction)\n"
    "  --seconds S                length of that signal, at most 60 (default 1)\n"
    "  --state FILE               load a state written by save-state first\n"
    "  --preset PRESET            load a preset first (.vstpreset, or .ttl for an LV2)\n"
    "  --set NAME=VALUE           set a parameter (repeatable)\n",
    { { "--out" },
      HostingCommandLine::constantOption,
      HostingCommandLine::sineOption,
      { "--seconds", OptionValue::number },
      ConfiguredInstance::stateOption,
      ConfiguredInstance::presetOption,
      ConfiguredInstance::setOption },
    snapshot,
};

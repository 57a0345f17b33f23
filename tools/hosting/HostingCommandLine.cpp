/*
 * Turns shared command-line options into files, plug-in identifiers and test signals, and runs a
 * command with JUCE initialised. The signal options are read as number lists, checked against the
 * sample rate and passed on as stream sources. Refusals are reported through `error` and an empty
 * result.
 */
#include "HostingCommandLine.h"

#include "Lv2Hosting.h"

#include <juce_events/juce_events.h>

namespace HostingCommandLine
{
int start (const Command& command, const CommandLine& commandLine)
{
    // Must outlive the command: the exit code is computed first, and JUCE shuts down as this
    // object leaves scope.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return command.run (commandLine);
}

juce::File file (const std::string& path)
{
    // An absolute path passes through getChildFile as it is.
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

juce::File fileOption (const CommandLine& commandLine, const char* name)
{
    return file (commandLine.text (name));
}

juce::String bundle (const CommandLine& commandLine)
{
    const juce::String operand (commandLine.operand());
    // Resolving a URI against the working folder would turn it into a meaningless path.
    return Lv2Hosting::isPluginUri (operand) ? operand : file (commandLine.operand()).getFullPathName();
}

std::optional<Tone> sine (const CommandLine& commandLine, Tone fallback, double sampleRate, juce::String& error)
{
    const auto values = commandLine.numbers (sineOption.name);
    const Tone tone { values.empty() ? fallback.frequencyHz : values[0],
                      values.size() > 1 ? (float) values[1] : fallback.peakDbfs };

    // Both bounds are exclusive: at 48000 Hz, 24000 is refused.
    if (tone.frequencyHz <= 0.0 || tone.frequencyHz >= sampleRate * 0.5)
    {
        error = "--sine needs a frequency above 0 and below half the sample rate (" + juce::String (sampleRate * 0.5)
                + " Hz), not " + juce::String (tone.frequencyHz);
        return std::nullopt;
    }

    return tone;
}

std::unique_ptr<SignalStream::Source> generatedSignal (const CommandLine& commandLine, double sampleRate,
                                                       juce::int64 length, juce::String& error)
{
    // Cleared so that nullptr with an empty `error` can mean that no signal was asked for.
    error = {};

    if (commandLine.has (constantOption.name) && commandLine.has (sineOption.name))
    {
        error = "give either --constant or --sine, not both";
        return {};
    }

    if (commandLine.has (constantOption.name))
    {
        const auto values = commandLine.numbers (constantOption.name);
        const auto left = (float) values[0];
        return SignalStream::constant (left, values.size() > 1 ? (float) values[1] : left, sampleRate, length);
    }

    if (commandLine.has (sineOption.name))
    {
        // The fallback of 0 Hz cannot pass the check in sine(), so an empty list is refused rather
        // than given a default pitch.
        const auto tone = sine (commandLine, { 0.0, -6.0f }, sampleRate, error);
        return tone ? SignalStream::sine (tone->frequencyHz, tone->peakDbfs, sampleRate, length) : nullptr;
    }

    return {};
}
} // namespace HostingCommandLine

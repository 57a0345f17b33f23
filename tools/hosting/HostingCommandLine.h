#pragma once

#include "CommandLine.h"
#include "SignalStream.h"

#include <optional>

// The command lines of programs built on the hosting library: how a command
// starts, and the options they share, read into the library's types (files
// named on the command line, and the test tone or constant that
// "--sine HZ[,DBFS]" and "--constant L[,R]" describe).
namespace HostingCommandLine
{
// Runs the command inside an initialised JUCE environment, with this thread as
// the message thread, as a host's GUI thread is; CommandLineProgram::run's
// `start`.
int start (const Command& command, const CommandLine& commandLine);

inline constexpr Option constantOption { "--constant", OptionValue::numberList, 2 };
inline constexpr Option sineOption { "--sine", OptionValue::numberList, 2 };

// A file or folder named on the command line, relative to the working folder.
juce::File file (const std::string& path);
juce::File fileOption (const CommandLine& commandLine, const char* name);

// The command's operand, the plug-in: an LV2 plug-in URI as it is, or a
// bundle folder (VST3 or LV2) as a full path, relative to the working folder.
juce::String bundle (const CommandLine& commandLine);

struct Tone
{
    double frequencyHz;
    float peakDbfs;
};

// The tone of "--sine HZ[,DBFS]": `fallback` when the option is not given, and
// its peak when DBFS is not. std::nullopt, with the reason in `error`, for a
// frequency that is not above 0 and below half of `sampleRate`.
std::optional<Tone> sine (const CommandLine& commandLine, Tone fallback, double sampleRate, juce::String& error);

// `length` frames of "--constant L[,R]" (one value for both channels) or of
// "--sine HZ[,DBFS]" (peak -6 dBFS unless given). Nullptr with an empty
// `error` when neither is given, and with the reason in `error` when both are
// or the tone is refused.
std::unique_ptr<SignalStream::Source> generatedSignal (const CommandLine& commandLine, double sampleRate,
                                                       juce::int64 length, juce::String& error);
} // namespace HostingCommandLine

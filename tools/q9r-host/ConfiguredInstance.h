#pragma once

#include "CommandLine.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ConfiguredInstance
{
// The options that set up an instance, shared by the commands that take them.
inline constexpr Option stateOption { "--state" };
inline constexpr Option presetOption { "--preset" };
inline constexpr Option setOption { "--set", OptionValue::assignment };

// Loads the command line's plug-in and applies, in this order, its --state
// FILE, its --preset PRESET (of the plug-in's format) and its --set NAME=VALUE
// assignments. Nullptr with the reason in `error` when the plug-in does not
// load or any of them is refused.
std::unique_ptr<juce::AudioPluginInstance> load (const CommandLine& commandLine, double sampleRate, int blockSize,
                                                 juce::String& error);

// The same at the default rate and block size.
std::unique_ptr<juce::AudioPluginInstance> load (const CommandLine& commandLine, juce::String& error);

// Prints the parameter table: index, name, default and current value.
void printParameters (juce::AudioPluginInstance& instance);
} // namespace ConfiguredInstance

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The saved state: the parameter tree as single-line XML inside the framework's
// binary frame (magic "VC2!", 32-bit length, UTF-8 text, a zero byte).
namespace PluginState
{
// Replaces destData with the current state. Leaves it as it was when the tree
// yields no XML.
void write (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destData);

// Replaces the parameter state from a saved block. Anything malformed is
// ignored and leaves every parameter as it was.
void read (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes);
} // namespace PluginState

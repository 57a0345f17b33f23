#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Saving and loading a hosted plug-in's settings as a host state block (what
// a DAW keeps in its project; VST3 and LV2) or as a VST3 preset file, and
// telling whether the plug-in actually took them: a plug-in ignores a state it
// cannot read without saying so.
namespace PluginSettings
{
// The instance's settings as a VST3 preset file; empty if the plug-in gives none.
juce::MemoryBlock savePreset (juce::AudioPluginInstance& instance);

// The class ID (32 hex digits) the instance's preset files carry.
juce::String presetClassId (juce::AudioPluginInstance& instance);

// Loads a host state block. False with the reason in `error`, and the
// instance's parameters as they were, when the plug-in takes no value from it.
bool loadState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state, juce::String& error);

// Loads a VST3 preset file after checking that it is a complete preset for
// this plug-in. False with the reason in `error`, and the instance's
// parameters as they were, when it is not or when the plug-in takes no value
// from it.
bool loadPreset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& preset, juce::String& error);
} // namespace PluginSettings

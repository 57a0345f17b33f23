#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Saving and loading a hosted plug-in's settings as a host state block (what
// a DAW keeps in its project; VST3 and LV2) or as a preset file of the
// plug-in's format (a .vstpreset, an LV2 preset in Turtle), and telling
// whether the plug-in actually took them: a plug-in ignores a state it cannot
// read without saying so.
namespace PluginSettings
{
// Whether the instance is hosted as an LV2 plug-in, whose presets are LV2 presets.
bool isLv2 (juce::AudioPluginInstance& instance);

// The instance's settings as a VST3 preset file; empty if the plug-in gives none.
juce::MemoryBlock savePreset (juce::AudioPluginInstance& instance);

// An LV2 instance's settings as an LV2 preset named `presetUri` and labelled
// `label` (Lv2PresetFile.h); empty with the reason in `error` on failure.
juce::String saveLv2Preset (juce::AudioPluginInstance& instance, const juce::String& presetUri,
                            const juce::String& label, juce::String& error);

// The class ID (32 hex digits) the instance's preset files carry.
juce::String presetClassId (juce::AudioPluginInstance& instance);

// Loads a host state block. False with the reason in `error`, and the
// instance's parameters as they were, when the plug-in takes no value from it.
bool loadState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state, juce::String& error);

// Loads a preset file of the instance's format, after checking that it is a
// complete VST3 preset for this plug-in or that it is an LV2 preset. False
// with the reason in `error`, and the instance's parameters as they were, when
// it is not or when the plug-in takes no value from it.
bool loadPreset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& preset, juce::String& error);
} // namespace PluginSettings

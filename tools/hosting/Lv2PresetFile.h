#pragma once

#include <juce_core/juce_core.h>

// LV2 presets as Turtle files: a pset:Preset that applies to a plug-in, with
// a label hosts list it by and the state it restores.
namespace Lv2PresetFile
{
// Whether `text` can name an LV2 preset in Turtle: an absolute URI (a scheme
// and a colon, "urn:maker:plugin:preset:name") without the characters Turtle
// refuses inside <...>.
bool isUri (const juce::String& text);

// A preset document made from the state JUCE's LV2 hosting saves for an
// instance: lilv's Turtle for one pset:Preset (its port values and the
// plug-in's own state, with lilv's prefixes left undeclared). The result
// declares the prefixes, names the preset `presetUri` and labels it `label`;
// everything else stays as the host saved it. Empty, with the reason in
// `error`, when the state is not in that form.
juce::String fromHostState (const juce::String& hostState, const juce::String& presetUri, const juce::String& label,
                            juce::String& error);

// Whether `data` can be an LV2 preset: UTF-8 text that declares a
// pset:Preset. What lilv cannot parse, or what holds no value for the plug-in,
// is left to the loading. False with the reason in `error`.
bool check (const juce::MemoryBlock& data, juce::String& error);
} // namespace Lv2PresetFile

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

// The LV2 side of loading a plug-in through JUCE's plug-in hosting: what names
// an LV2 plug-in, the format object that loads it, and why a scan found none.
//
// JUCE's LV2 format reads every bundle in ~/.lv2, /usr/lib/lv2 and
// /usr/local/lib/lv2 when it is made (not LV2_PATH), and of two bundles with
// the same plug-in URI it keeps the one it read first. A bundle loaded by its
// folder is found only when that folder's plug-in is the one it kept, so an
// installed copy can make a build tree's bundle unloadable but never stand in
// for it; a plug-in loaded by URI is whichever copy it kept.
namespace Lv2Hosting
{
// An LV2 plug-in URI ("urn:tolvenmark:q9r"): a scheme and a colon, not a path.
bool isPluginUri (const juce::String& text);

// An LV2 bundle folder ("Q9R.lv2", or any folder with a manifest.ttl) or an
// LV2 plug-in URI.
bool namesLv2Plugin (const juce::String& bundleOrUri);

std::unique_ptr<juce::AudioPluginFormat> makeFormat();

// The reason a scan of `bundleOrUri` with `format` found no plug-in.
juce::String notFound (juce::AudioPluginFormat& format, const juce::String& bundleOrUri);

// The labelled values (lv2:scalePoint) of the LV2 plug-in parameter
// `parameterUri` of the plug-in `pluginUri`, read from the bundle folder or
// the installed plug-in `bundleOrUri` names: each label ("Manual") with its
// value. JUCE's LV2 hosting shows these labels only for parameters marked
// lv2:enumeration, which the LV2 schema allows on ports alone, so it shows
// Q9R's choices as numbers. In order of value; empty when the parameter has
// none.
std::vector<std::pair<juce::String, float>> scalePoints (const juce::String& bundleOrUri, const juce::String& pluginUri,
                                                         const juce::String& parameterUri);

// "name=value" assignments (HostedPlugin::setParameters) for an instance of
// the plug-in `bundleOrUri` names, with each value that is the label of one of
// the parameter's scale points replaced by that point's number, so that
// through LV2 a choice is set by its label ("A/R Select=Manual") as through
// the VST3. Assignments for an instance of another format, and for a
// parameter whose labels JUCE's hosting shows itself, are left as they are. False, with the reason in `error`, for a value that is neither a
// label nor a number of a parameter that has labels.
bool labelsToNumbers (juce::AudioPluginInstance& instance, const juce::String& bundleOrUri,
                      juce::StringArray& assignments, juce::String& error);

// Through LV2 a host's parameter changes reach the plug-in, and the values of
// a state the plug-in loaded reach the host's parameters, only as events of a
// processed block. For an LV2 instance that is not playing, this processes one
// frame of silence so that values cross both ways; for an instance of another
// format it does nothing.
//
// The frame is processed without preparing the instance first: JUCE's LV2
// hosting builds a new plug-in instance on every prepareToPlay and restores
// the old one's state into it, and the new instance reports only the values
// that differ from its defaults, so the host would go on showing a value a
// state set back to its default.
void exchangeParameterValues (juce::AudioPluginInstance& instance);
} // namespace Lv2Hosting

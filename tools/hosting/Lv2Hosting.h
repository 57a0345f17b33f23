#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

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

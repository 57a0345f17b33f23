#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Captures a hosted plug-in's editor as it appears on the X display, for
// documentation pictures.
namespace EditorSnapshot
{
// Opens the instance's editor at the screen's top-left corner, lets it settle
// and returns its pixels; std::nullopt with the reason in `error` when the
// plug-in has no editor or the screen cannot be read. What the instance last
// processed is what its meters show. HostedPlugin::prepareX11 must have run
// before the instance was loaded.
std::optional<juce::Image> capture (juce::AudioPluginInstance& instance, juce::String& error);
} // namespace EditorSnapshot

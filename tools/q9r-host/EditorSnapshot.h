#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Captures a hosted plug-in's editor as it appears on the X display, for
// documentation pictures. With a signal, the plug-in processes it first, so a
// compressor's meter shows the gain reduction of its last block.
namespace EditorSnapshot
{
// Opens the instance's editor, captures it into `outFile` as PNG and returns
// the process exit code. `constantText` / `sineText` are the command line's
// "--constant L,R" / "--sine HZ,DBFS" texts (both empty: no signal).
// HostedPlugin::prepareX11 must have run before the instance was loaded.
int run (juce::AudioPluginInstance& instance, const juce::File& outFile, const juce::String& constantText,
         const juce::String& sineText, double seconds);
} // namespace EditorSnapshot

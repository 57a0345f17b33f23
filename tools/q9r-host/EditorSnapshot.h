#pragma once

#include <juce_core/juce_core.h>

#include <map>

// Captures a hosted plug-in's editor as it appears on the X display, for
// documentation pictures:
//
//   q9r-host snapshot BUNDLE --out FILE.png [--set NAME=VALUE]...
//                    [--constant L,R | --sine HZ,DBFS] [--seconds S]
//
// With a signal, the plug-in processes it first, so a compressor's meter
// shows the gain reduction of its last block.
namespace EditorSnapshot
{
// Runs the command with the parsed options ("--out", "--sine" ...) and
// "name=value" parameter assignments; returns the process exit code.
int run (const juce::File& bundle, const std::map<juce::String, juce::String>& options,
         const juce::StringArray& assignments);
} // namespace EditorSnapshot

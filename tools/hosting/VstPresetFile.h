#pragma once

#include <juce_core/juce_core.h>

// Reads the layout of a VST3 preset file (.vstpreset) before any of it reaches
// a plug-in: a 48-byte header ("VST3", format version, the processor's class
// ID as 32 ASCII hex digits, the offset of the chunk list), the chunks' data,
// then the chunk list ("List", an entry count, and per chunk its four-letter
// ID, offset and size).
namespace VstPresetFile
{
constexpr int headerSize = 48;

// The class ID text of a preset file, or empty when `data` does not start with
// a VST3 preset header.
juce::String classIdOf (const juce::MemoryBlock& data);

// Checks that `data` is a complete VST3 preset for the processor class
// `expectedClassId`: the header, a chunk list inside the file whose chunks all
// lie between the header and the list, and a component state chunk. False
// with a message saying what is wrong in `error`.
bool check (const juce::MemoryBlock& data, const juce::String& expectedClassId, juce::String& error);
} // namespace VstPresetFile

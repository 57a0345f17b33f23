#pragma once

#include "AtomicFile.h"

#include <juce_graphics/juce_graphics.h>

// JUCE's writers on top of AtomicFile, so that every file the hosting side
// writes is either complete or not there: the WAV writer, PNG pictures, and
// whole blocks of data or text.
class AtomicFileStream final : public juce::OutputStream
{
public:
    explicit AtomicFileStream (AtomicFile& fileToWrite)
        : file (fileToWrite)
    {}

    void flush() override {}
    bool setPosition (juce::int64 newPosition) override { return file.setPosition (newPosition); }
    juce::int64 getPosition() override { return file.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return file.write (data, numBytes); }

private:
    AtomicFile& file;
};

namespace AtomicFiles
{
// Each false with the reason in `error`, and the file as it was, when the file cannot be written whole.
bool write (const juce::File& file, const juce::MemoryBlock& data, juce::String& error);
bool write (const juce::File& file, const juce::String& text, juce::String& error); // as UTF-8
bool writePng (const juce::File& file, const juce::Image& image, juce::String& error);
} // namespace AtomicFiles

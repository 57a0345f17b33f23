#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Signals read and written block by block, so that rendering needs the same
// memory for a second of audio as for an hour.
namespace SignalStream
{
class Source
{
public:
    virtual ~Source() = default;

    virtual int getNumChannels() const = 0;
    virtual double getSampleRate() const = 0;
    virtual juce::int64 getLength() const = 0;

    // Fills the first `numSamples` frames of `block` (which has
    // getNumChannels() channels) with the frames from `start` on.
    virtual void read (juce::AudioBuffer<float>& block, juce::int64 start, int numSamples) = 0;
};

// A WAV file, or nullptr with the reason in `error`.
std::unique_ptr<Source> openWav (const juce::File& file, juce::String& error);

// A generated stereo signal of `length` frames from the command line's
// "--constant L[,R]" or "--sine HZ[,DBFS]" text (the sine's peak defaults to
// -6 dBFS); nullptr when neither is given.
std::unique_ptr<Source> generated (const juce::String& constantText, const juce::String& sineText, double sampleRate,
                                   juce::int64 length);

// A 32-bit float WAV file written as the blocks arrive.
class WavWriter
{
public:
    // Nullptr with the reason in `error` when the file cannot be written.
    static std::unique_ptr<WavWriter> create (const juce::File& file, double sampleRate, int numChannels,
                                              juce::String& error);

    bool write (const juce::AudioBuffer<float>& block, int numSamples);

private:
    explicit WavWriter (std::unique_ptr<juce::AudioFormatWriter> writerToUse);

    std::unique_ptr<juce::AudioFormatWriter> writer;
};
} // namespace SignalStream

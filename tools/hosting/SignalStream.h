#pragma once

#include "AtomicFile.h"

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

// `length` frames of a constant value per channel, on two channels.
std::unique_ptr<Source> constant (float left, float right, double sampleRate, juce::int64 length);

// `length` frames of a sine of the given frequency and peak level on both of two channels. Each sample is
// computed from its frame index, so the block size does not change the signal.
std::unique_ptr<Source> sine (double frequencyHz, float peakDbfs, double sampleRate, juce::int64 length);

// The number of frames `seconds` last at `sampleRate`.
juce::int64 framesIn (double seconds, double sampleRate);

// All of a source in memory, for signals short enough to hold.
juce::AudioBuffer<float> readAll (Source& source);

// A 32-bit float WAV file written as the blocks arrive, into a temporary file
// that only replaces the target once it is complete (see AtomicFile).
class WavWriter
{
public:
    // Nullptr with the reason in `error` when the file cannot be written.
    static std::unique_ptr<WavWriter> create (const juce::File& file, double sampleRate, int numChannels,
                                              juce::String& error);

    // False once a write has failed; finish() says why.
    bool write (const juce::AudioBuffer<float>& block, int numSamples);

    // Completes the header and puts the file in place of the target. False,
    // with the reason in `error` and the target as it was, when any write failed.
    bool finish (juce::String& error);

private:
    explicit WavWriter (const juce::File& file);

    AtomicFile file;
    std::unique_ptr<juce::AudioFormatWriter> writer; // writes through `file`, so it goes first
};
} // namespace SignalStream

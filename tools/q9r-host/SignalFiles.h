#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <optional>

// Test signals and WAV files for rendering audio through a plug-in.
namespace SignalFiles
{
struct Signal
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 48000.0;
};

// Reads a WAV file; std::nullopt with the reason in `error` when it cannot.
std::optional<Signal> readWav (const juce::File& file, juce::String& error);

// Writes 32-bit float WAV; false with the reason in `error`.
bool writeWav (const juce::File& file, const Signal& signal, juce::String& error);

// A constant value per channel (two channels).
Signal constant (float left, float right, double sampleRate, double seconds);

// A sine of the given frequency and peak level in dBFS on both channels.
Signal sine (double frequencyHz, float peakDbfs, double sampleRate, double seconds);

// A generated signal from the command line's "--constant L[,R]" or
// "--sine HZ[,DBFS]" text (the sine's peak defaults to -6 dBFS); std::nullopt
// when neither is given.
std::optional<Signal> generated (const juce::String& constantText, const juce::String& sineText, double sampleRate,
                                 double seconds);

// RMS level over all channels in dBFS (-inf for silence as -200).
float rmsDbfs (const juce::AudioBuffer<float>& buffer, int startSample = 0);
} // namespace SignalFiles

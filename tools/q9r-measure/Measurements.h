#pragma once

#include "HostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Measurements of what a hosted plug-in does to test signals: settled levels,
// gain reduction over time, output spectra and the delay of a mode. Every
// figure comes from audio rendered through the instance; each render prepares
// it afresh, so results do not depend on what ran before.
//
// Gain reduction is read from a pilot: a quiet constant on the right input
// while the test signal drives the left. The compressor links its channels,
// so the pilot is scaled by the same cell gain as the signal, and its output
// divided by the output of the pilot alone is that gain, sample by sample.
namespace Measurements
{
struct Setup
{
    double sampleRate = HostedPlugin::defaultSampleRate;
    int blockSize = HostedPlugin::defaultBlockSize;
};

struct StaticPoint
{
    double inputDbfs = 0.0;       // peak level of the input sine
    double outputDbfs = 0.0;      // output level, as the peak of a sine of the same RMS
    double gainReductionDb = 0.0; // settled cell gain, 0 or negative
};

// Settled response to 1 kHz sines from `fromDbfs` to `toDbfs` in `stepDb`
// steps, each held for `seconds` and read over its second half.
std::vector<StaticPoint> staticCurve (juce::AudioPluginInstance& instance, const Setup& setup, double fromDbfs,
                                      double toDbfs, double stepDb, double seconds);

// Gain through the plug-in in dB when nothing is compressed: the pilot's own
// level change.
double gainWithoutReductionDb (juce::AudioPluginInstance& instance, const Setup& setup);

struct TracePoint
{
    double timeMs = 0.0; // start of the window, from the start of the burst
    double gainReductionDb = 0.0;
};

struct Burst
{
    double frequencyHz = 1000.0;
    double quietDbfs = -40.0;
    double loudDbfs = -6.0;
    double leadSeconds = 0.25; // quiet tone before the burst
    double burstSeconds = 0.5;
    double tailSeconds = 2.0; // quiet tone after it
    double windowMs = 1.0;    // the trace's time step; the gain is averaged over it
};

// Gain reduction over time for a tone that jumps from quiet to loud and back.
std::vector<TracePoint> burstTrace (juce::AudioPluginInstance& instance, const Setup& setup, const Burst& burst);

struct SpectrumPoint
{
    double frequencyHz = 0.0;
    double levelDbfs = 0.0;
};

// Spectrum of the left output for a sine on both inputs, over the last
// `fftSize` samples of `seconds` of rendering.
std::vector<SpectrumPoint> outputSpectrum (juce::AudioPluginInstance& instance, const Setup& setup, double frequencyHz,
                                           double peakDbfs, double seconds, int fftSize);

// Phase of the left output at `frequencyHz` for a quiet sine on both inputs,
// read over the second half of `seconds` of rendering.
double outputPhase (juce::AudioPluginInstance& instance, const Setup& setup, double frequencyHz, double peakDbfs,
                    double seconds);
} // namespace Measurements

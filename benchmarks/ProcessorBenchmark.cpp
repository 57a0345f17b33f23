// The cost of the processor's audio callback at the host rate and with 4x
// oversampling, and of the oversampler's two passes alone, per stereo frame at
// 48 kHz in blocks of 512.
#include "BenchmarkSignals.h"
#include "processor/ParamIds.h"
#include "processor/Q9RAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
using namespace BenchmarkSignals;

void fillNoise (juce::AudioBuffer<float>& buffer, const std::vector<float>& left, const std::vector<float>& right)
{
    std::copy (left.begin(), left.end(), buffer.getWritePointer (0));
    std::copy (right.begin(), right.end(), buffer.getWritePointer (1));
}

void processBlockAt (benchmark::State& state, bool oversampled)
{
    Q9RAudioProcessor processor;
    auto* oversampling = processor.parameters.getParameter (ParamIds::oversamplingX4);
    oversampling->setValueNotifyingHost (oversampled ? 1.0f : 0.0f);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto left = noise (blockSize, 1);
    const auto right = noise (blockSize, 2);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        fillNoise (buffer, left, right);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportFrames (state, blockSize);
}

void BM_ProcessBlock1x (benchmark::State& state)
{
    processBlockAt (state, false);
}
void BM_ProcessBlock4x (benchmark::State& state)
{
    processBlockAt (state, true);
}

void BM_OversamplerUpDown (benchmark::State& state)
{
    juce::dsp::Oversampling<float> oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                                false);
    oversampler.initProcessing (blockSize);

    const auto left = noise (blockSize, 1);
    const auto right = noise (blockSize, 2);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        fillNoise (buffer, left, right);
        juce::dsp::AudioBlock<float> block (buffer);
        auto upBlock = oversampler.processSamplesUp (block);
        benchmark::DoNotOptimize (upBlock.getChannelPointer (0));
        oversampler.processSamplesDown (block);
        benchmark::ClobberMemory();
    }

    reportFrames (state, blockSize);
}
} // namespace

BENCHMARK (BM_ProcessBlock1x);
BENCHMARK (BM_ProcessBlock4x);
BENCHMARK (BM_OversamplerUpDown);

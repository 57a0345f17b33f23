// The cost of the processor's audio callback at the host rate and with 4x
// oversampling, and of the oversampler's two passes alone, per stereo frame at
// 48 kHz in blocks of 512. Every benchmark walks through seconds of signal
// generated before timing starts.
#include "BenchmarkSignals.h"
#include "processor/ParamIds.h"
#include "processor/Q9RAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
using namespace BenchmarkSignals;

void setPlain (Q9RAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void copyBlock (juce::AudioBuffer<float>& buffer, const StereoSignal& signal, int start)
{
    std::copy_n (signal.left.data() + start, blockSize, buffer.getWritePointer (0));
    std::copy_n (signal.right.data() + start, blockSize, buffer.getWritePointer (1));
}

void processBlockAt (benchmark::State& state, bool oversampled, Programme programme, Setting setting)
{
    Q9RAudioProcessor processor;
    setPlain (processor, ParamIds::oversamplingX4, oversampled ? 1.0f : 0.0f);
    setPlain (processor, ParamIds::threshold, setting.threshold);
    setPlain (processor, ParamIds::ratio, setting.ratio);
    processor.prepareToPlay (sampleRate, blockSize);

    const StereoSignal signal (programme);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    if (programme == Programme::silence)
    {
        // Silence after a loud passage, once the compressor has recovered:
        // a second of noise, then twenty seconds of silence, untimed.
        const StereoSignal loud (Programme::noise);
        for (int start = 0; start < static_cast<int> (sampleRate); start += blockSize)
        {
            copyBlock (buffer, loud, start);
            processor.processBlock (buffer, midi);
        }
        for (int block = 0; block < 20 * static_cast<int> (sampleRate) / blockSize; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }

    int position = 0;
    for (auto _ : state)
    {
        copyBlock (buffer, signal, signal.nextBlock (position, blockSize));
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportFrames (state, blockSize);
}

void BM_ProcessBlock1x (benchmark::State& state)
{
    processBlockAt (state, false, Programme::noise, defaultSetting);
}
void BM_ProcessBlock1xHeavy (benchmark::State& state)
{
    processBlockAt (state, false, Programme::noise, heavySetting);
}
void BM_ProcessBlock1xAlternating (benchmark::State& state)
{
    processBlockAt (state, false, Programme::alternating, defaultSetting);
}
void BM_ProcessBlock1xSilence (benchmark::State& state)
{
    processBlockAt (state, false, Programme::silence, defaultSetting);
}
void BM_ProcessBlock4x (benchmark::State& state)
{
    processBlockAt (state, true, Programme::noise, defaultSetting);
}
void BM_ProcessBlock4xHeavy (benchmark::State& state)
{
    processBlockAt (state, true, Programme::noise, heavySetting);
}
void BM_ProcessBlock4xAlternating (benchmark::State& state)
{
    processBlockAt (state, true, Programme::alternating, defaultSetting);
}
void BM_ProcessBlock4xSilence (benchmark::State& state)
{
    processBlockAt (state, true, Programme::silence, defaultSetting);
}

void BM_JuceOversamplerUpDown (benchmark::State& state)
{
    juce::dsp::Oversampling<float> oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                                false);
    oversampler.initProcessing (blockSize);

    const StereoSignal signal (Programme::noise);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::ScopedNoDenormals noDenormals;
    int position = 0;

    for (auto _ : state)
    {
        copyBlock (buffer, signal, signal.nextBlock (position, blockSize));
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
BENCHMARK (BM_ProcessBlock1xHeavy);
BENCHMARK (BM_ProcessBlock1xAlternating);
BENCHMARK (BM_ProcessBlock1xSilence);
BENCHMARK (BM_ProcessBlock4x);
BENCHMARK (BM_ProcessBlock4xHeavy);
BENCHMARK (BM_ProcessBlock4xAlternating);
BENCHMARK (BM_ProcessBlock4xSilence);
BENCHMARK (BM_JuceOversamplerUpDown);

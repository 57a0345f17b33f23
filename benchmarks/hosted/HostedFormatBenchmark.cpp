// The cost of the plug-in's audio callback through a host's plug-in hosting,
// per stereo frame: the built VST3 and LV2 bundles, each loaded through
// JUCE's hosting for its format, at the parameters' defaults on fresh noise,
// 48 kHz in blocks of 512, at the host rate and with 4x oversampling. What
// the LV2 path costs beyond the VST3's is the difference of the two.
#include "BenchmarkSignals.h"
#include "HostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace
{
using namespace BenchmarkSignals;

void processThroughHost (benchmark::State& state, const char* bundle, bool oversampled)
{
    juce::String error;
    auto instance = HostedPlugin::load (juce::File (bundle), sampleRate, blockSize, error);

    if (instance == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    auto* oversampling = HostedPlugin::findParameter (*instance, "Oversampling x4");
    oversampling->setValueNotifyingHost (oversampled ? 1.0f : 0.0f);
    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    const StereoSignal signal (Programme::noise);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        const auto start = signal.nextBlock (position, blockSize);
        std::copy_n (signal.left.data() + start, blockSize, buffer.getWritePointer (0));
        std::copy_n (signal.right.data() + start, blockSize, buffer.getWritePointer (1));
        instance->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    instance->releaseResources();
    reportFrames (state, blockSize);
}

void BM_HostedVst3At1x (benchmark::State& state)
{
    processThroughHost (state, Q9R_BUNDLE_PATH, false);
}
void BM_HostedLv2At1x (benchmark::State& state)
{
    processThroughHost (state, Q9R_LV2_BUNDLE_PATH, false);
}
void BM_HostedVst3At4x (benchmark::State& state)
{
    processThroughHost (state, Q9R_BUNDLE_PATH, true);
}
void BM_HostedLv2At4x (benchmark::State& state)
{
    processThroughHost (state, Q9R_LV2_BUNDLE_PATH, true);
}
} // namespace

BENCHMARK (BM_HostedVst3At1x);
BENCHMARK (BM_HostedLv2At1x);
BENCHMARK (BM_HostedVst3At4x);
BENCHMARK (BM_HostedLv2At4x);

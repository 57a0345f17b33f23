// The cost of the compressor model alone, per stereo frame at 48 kHz: on one
// repeated block (which the branch predictors learn) and on fresh noise.
#include "BenchmarkSignals.h"
#include "engine/CompressorSettings.h"
#include "processor/ParameterRanges.h"
#include "engine/GainCellModel.h"
#include "ScopedFlushToZero.h"

namespace
{
using namespace BenchmarkSignals;

GainCellModel preparedModel (Setting setting)
{
    GainCellModel model;
    model.setSampleRate (sampleRate);
    model.resetState();
    auto settings = ParameterRanges::defaultSettings();
    settings.threshold = setting.threshold;
    settings.ratio = setting.ratio;
    applyCompressorSettings (model, settings);
    return model;
}

void runBlock (GainCellModel& model, const float* inLeft, const float* inRight, float* outLeft, float* outRight)
{
    for (int i = 0; i < blockSize; ++i)
        model.processSampleStereo (inLeft[i], inRight[i], outLeft[i], outRight[i]);
    benchmark::DoNotOptimize (outLeft);
    benchmark::DoNotOptimize (outRight);
    benchmark::ClobberMemory();
}

void BM_ModelRepeatedBlock (benchmark::State& state)
{
    ScopedFlushToZero flushToZero;
    auto model = preparedModel (defaultSetting);
    const auto inLeft = noise (blockSize, 1);
    const auto inRight = noise (blockSize, 2);
    std::vector<float> outLeft (blockSize), outRight (blockSize);

    for (auto _ : state)
        runBlock (model, inLeft.data(), inRight.data(), outLeft.data(), outRight.data());

    reportFrames (state, blockSize);
}

void modelOnFreshNoise (benchmark::State& state, Setting setting)
{
    ScopedFlushToZero flushToZero;
    auto model = preparedModel (setting);
    const StereoSignal signal (Programme::noise);
    std::vector<float> outLeft (blockSize), outRight (blockSize);
    int position = 0;

    for (auto _ : state)
    {
        const auto start = static_cast<size_t> (signal.nextBlock (position, blockSize));
        runBlock (model, signal.left.data() + start, signal.right.data() + start, outLeft.data(), outRight.data());
    }

    reportFrames (state, blockSize);
}

void BM_ModelFreshNoise (benchmark::State& state)
{
    modelOnFreshNoise (state, defaultSetting);
}
void BM_ModelFreshNoiseHeavy (benchmark::State& state)
{
    modelOnFreshNoise (state, heavySetting);
}
} // namespace

BENCHMARK (BM_ModelRepeatedBlock);
BENCHMARK (BM_ModelFreshNoise);
BENCHMARK (BM_ModelFreshNoiseHeavy);

// The cost of the compressor model alone, per stereo frame at 48 kHz, on the
// same noise the processor benchmarks use.
#include "BenchmarkSignals.h"
#include "engine/GainCellModel.h"

#include <cmath>
#include <xmmintrin.h>

namespace
{
using namespace BenchmarkSignals;

// Block fields for ratio 6, threshold 0 dB, attack 5, release 5, mode "Manual",
// output gain 0 dB, mapped as the processor maps them.
void setDefaultBlockFields (GainCellModel& model)
{
    const float normalisedRatio = (6.0f - 2.0f) * 0.125f;
    const float rateScale = 44100.0f / static_cast<float> (model.sampleRate);
    model.ratioCurve = GainCellModel::interpolateExp (normalisedRatio, GainCellModel::table3Exp, false);
    model.ratioMakeupGain = GainCellModel::interpolateExp (normalisedRatio, GainCellModel::table10Exp, false);
    model.attackStep = GainCellModel::interpolateLin (5.0f * 0.1f, GainCellModel::table8Lin, 46) * rateScale;
    model.releaseStep = rateScale * GainCellModel::interpolateLin (5.0f * 0.1f, GainCellModel::table9Lin, 24);
    model.feedbackMix = GainCellModel::interpolateLin (model.ratioCurve, GainCellModel::table4Lin, 24);
    model.timingMode = 2;
    model.detectorGain = std::pow (10.0f, (-40.0f - 0.0f) / 20.0f);
    model.outputGainLinear = std::pow (10.0f, (0.0f - 30.0f) / 20.0f);
}

void BM_ModelAlone (benchmark::State& state)
{
    // The processor runs the model with flush-to-zero and denormals-are-zero set.
    const unsigned int savedCsr = _mm_getcsr();
    _mm_setcsr (savedCsr | 0x8040u);

    GainCellModel model;
    model.setSampleRate (sampleRate);
    model.resetState();
    setDefaultBlockFields (model);

    const auto inLeft = noise (blockSize, 1);
    const auto inRight = noise (blockSize, 2);
    std::vector<float> outLeft (blockSize), outRight (blockSize);

    for (auto _ : state)
    {
        for (std::size_t i = 0; i < static_cast<std::size_t> (blockSize); ++i)
            model.processSampleStereo (inLeft[i], inRight[i], outLeft[i], outRight[i]);
        benchmark::DoNotOptimize (outLeft.data());
        benchmark::DoNotOptimize (outRight.data());
        benchmark::ClobberMemory();
    }

    _mm_setcsr (savedCsr);
    reportFrames (state, blockSize);
}
} // namespace

BENCHMARK (BM_ModelAlone);

#include "engine/GainCellModel.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <xmmintrin.h>

namespace
{
constexpr int blockFrames = 512;
constexpr double sampleRate = 48000.0;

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

// Uniform white noise with an RMS of about -12 dBFS (peak 0.435), fixed seed.
void fillNoise (std::array<float, blockFrames>& left, std::array<float, blockFrames>& right)
{
    std::uint32_t state = 0x9e3779b9u;
    const auto next = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return 0.435f * (static_cast<float> (state >> 8) * 0x1p-23f - 1.0f);
    };
    for (int i = 0; i < blockFrames; ++i)
    {
        left[static_cast<std::size_t> (i)] = next();
        right[static_cast<std::size_t> (i)] = next();
    }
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

    std::array<float, blockFrames> inLeft {}, inRight {}, outLeft {}, outRight {};
    fillNoise (inLeft, inRight);

    for (auto _ : state)
    {
        for (std::size_t i = 0; i < blockFrames; ++i)
            model.processSampleStereo (inLeft[i], inRight[i], outLeft[i], outRight[i]);
        benchmark::DoNotOptimize (outLeft.data());
        benchmark::DoNotOptimize (outRight.data());
        benchmark::ClobberMemory();
    }

    _mm_setcsr (savedCsr);

    const auto frames = static_cast<double> (state.iterations()) * blockFrames;
    state.SetItemsProcessed (static_cast<std::int64_t> (frames));
    // Seconds of audio per second of CPU time.
    state.counters["realtime"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (BM_ModelAlone);

#pragma once

// The cost of the engine's stereo 4x oversampler alone, both passes, per host
// stereo frame at 48 kHz in blocks of 512, on fresh noise: the body shared by
// the benchmarks of the native build and of the scalar-lanes build.
#include "BenchmarkSignals.h"
#include "ScopedFlushToZero.h"

#include <algorithm>
#include <vector>

// The designed coefficients of both stages as plain lists, which every build
// of the oversampler takes (defined in OversamplerBenchmark.cpp).
struct DesignedStages
{
    std::vector<float> hostRateUp, hostRateDown, doubleRateUp, doubleRateDown;
};
DesignedStages designedStages();

template <typename Oversampler>
void stereoOversamplerUpDown (benchmark::State& state)
{
    using namespace BenchmarkSignals;
    ScopedFlushToZero flushToZero;

    const auto stages = designedStages();
    Oversampler oversampler;
    oversampler.prepare ({ stages.hostRateUp, stages.hostRateDown }, { stages.doubleRateUp, stages.doubleRateDown },
                         blockSize);

    const StereoSignal signal (Programme::noise);
    std::vector<float> left (blockSize), right (blockSize);
    int position = 0;

    for (auto _ : state)
    {
        const auto start = static_cast<size_t> (signal.nextBlock (position, blockSize));
        std::copy_n (signal.left.data() + start, blockSize, left.data());
        std::copy_n (signal.right.data() + start, blockSize, right.data());
        benchmark::DoNotOptimize (oversampler.processUp (left.data(), right.data(), blockSize));
        oversampler.processDown (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }

    reportFrames (state, blockSize);
}

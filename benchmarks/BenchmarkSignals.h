#pragma once

#include "SeededNoise.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace BenchmarkSignals
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Deterministic white noise, uniform in +-0.25 * sqrt(3): about -12 dBFS RMS.
inline std::vector<float> noise (int numSamples, std::uint32_t seed)
{
    SeededNoise generator (seed);
    std::vector<float> samples (static_cast<size_t> (numSamples));
    for (auto& sample : samples)
        sample = generator.next (0.4330127f);
    return samples;
}

// ns per stereo frame and the real-time factor (seconds of audio per second).
inline void reportFrames (benchmark::State& state, int framesPerIteration)
{
    const auto frames = static_cast<double> (state.iterations()) * framesPerIteration;
    state.SetItemsProcessed (static_cast<int64_t> (frames));
    state.counters["time_per_frame"] =
        benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace BenchmarkSignals

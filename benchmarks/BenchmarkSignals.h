#pragma once

#include "SeededNoise.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace BenchmarkSignals
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Long enough that no predictor or cache learns the signal: the benchmarks walk
// through it block by block and only wrap around after this many seconds.
constexpr int signalSeconds = 8;
constexpr int signalFrames = signalSeconds * static_cast<int> (sampleRate);

// Deterministic white noise, uniform in +-0.25 * sqrt(3): about -12 dBFS RMS.
inline std::vector<float> noise (int numSamples, std::uint32_t seed)
{
    return SeededNoise (seed).samples (static_cast<std::size_t> (numSamples), 0.4330127f);
}

enum class Programme
{
    noise,       // fresh noise throughout
    alternating, // one second of noise, one second of digital silence, and so on
    silence      // digital silence throughout
};

// A stereo signal of signalFrames frames, generated before any timing starts.
struct StereoSignal
{
    std::vector<float> left, right;

    explicit StereoSignal (Programme programme)
        : left (noise (signalFrames, 1)),
          right (noise (signalFrames, 2))
    {
        const auto framesPerSecond = static_cast<int> (sampleRate);
        for (int i = 0; i < signalFrames; ++i)
        {
            const bool silent = programme == Programme::silence
                                || (programme == Programme::alternating && (i / framesPerSecond) % 2 == 1);
            if (silent)
                left[static_cast<size_t> (i)] = right[static_cast<size_t> (i)] = 0.0f;
        }
    }

    // Start of the next block of `length` frames, walking through the signal.
    int nextBlock (int& position, int length) const
    {
        if (position + length > signalFrames)
            position = 0;
        const auto start = position;
        position += length;
        return start;
    }
};

// The two settings the benchmarks run at: the parameters' defaults, and heavy
// compression as used on a drum bus.
struct Setting
{
    float threshold;
    float ratio;
};
constexpr Setting defaultSetting { 0.0f, 6.0f };
constexpr Setting heavySetting { -30.0f, 10.0f };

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

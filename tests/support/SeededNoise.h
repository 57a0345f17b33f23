#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The tests' and benchmarks' one source of seeded random numbers: a linear
// congruential generator on 32-bit unsigned integers, whose arithmetic the
// language fixes, turned into floats by exact integer-to-float conversions and
// one multiplication. No standard distribution is involved (their output
// differs between standard libraries), so every run, library and architecture
// sees the same bits.
class SeededNoise
{
public:
    explicit SeededNoise (std::uint32_t seed)
        : state (seed)
    {}

    // The next 32 bits.
    std::uint32_t nextBits()
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }

    // Uniform white noise in [-peak, peak): the top 24 bits, exactly a float.
    float next (float peak) { return peak * (static_cast<float> (nextBits() >> 8) * 0x1p-23f - 1.0f); }

    // Uniform in [0, 1).
    float nextUnit() { return static_cast<float> (nextBits() >> 8) * 0x1p-24f; }

    // Uniform in [lowest, highest], from the top bits (the low bits of a
    // linear congruential generator repeat after a short period).
    int nextInt (int lowest, int highest)
    {
        const auto span = static_cast<std::uint64_t> (static_cast<std::int64_t> (highest) - lowest + 1);
        return lowest + static_cast<int> ((static_cast<std::uint64_t> (nextBits()) * span) >> 32);
    }

    // `count` samples of next (peak).
    std::vector<float> samples (std::size_t count, float peak)
    {
        std::vector<float> result (count);
        for (auto& sample : result)
            sample = next (peak);
        return result;
    }

private:
    std::uint32_t state;
};

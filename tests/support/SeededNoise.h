#pragma once

#include <cstdint>

// Uniform white noise in [-peak, peak] from a fixed seed: a linear congruential
// generator, so every run and every machine sees the same samples.
class SeededNoise
{
public:
    explicit SeededNoise (std::uint32_t seed)
        : state (seed)
    {}

    float next (float peak)
    {
        state = state * 1664525u + 1013904223u;
        return peak * (static_cast<float> (state >> 8) * 0x1p-23f - 1.0f);
    }

private:
    std::uint32_t state;
};

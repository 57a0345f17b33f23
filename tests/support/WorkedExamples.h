#pragma once

#include <cmath>
#include <optional>

// Steady inputs at 48 kHz with the outputs the compressor is designed to reach
// after one second, at fixed timing and 0 dB output gain. The processor's tests
// run them through the processor's audio callback, the hosted tests through the
// built bundle; both at the host rate and oversampled.
namespace WorkedExamples
{
struct Example
{
    const char* name;
    float ratio, threshold;
    float left, right;
    float expectedLeft, expectedRight;
    std::optional<float> reductionDb; // the published gain reduction, where the design gives it
};

inline constexpr double sampleRate = 48000.0;
inline constexpr int frames = 48000;
inline constexpr int blockSize = 512;

inline const Example examples[] = {
    { "0.5 on both channels", 4.0f, -20.0f, 0.5f, 0.5f, 0.06047f, 0.06047f, -18.63f },
    { "-0.5 on both channels", 4.0f, -20.0f, -0.5f, -0.5f, -0.05766f, -0.05766f, std::nullopt },
    { "0.5 on the left only", 4.0f, -20.0f, 0.5f, 0.0f, 0.06047f, 0.0f, std::nullopt },
    { "ratio 10, threshold 0", 10.0f, 0.0f, 0.5f, 0.5f, 0.24777f, 0.24777f, std::nullopt },
};

// How far the settled gain reduction may lie from the design.
inline constexpr float reductionToleranceDb = 0.005f;

// Oversampled, each settled output lies within this of the host rate's.
inline constexpr float oversampledToleranceDb = 0.05f;

// The level of `oversampled` relative to `hostRate` in dB; 0 when both are silent.
inline float levelDifferenceDb (float oversampled, float hostRate)
{
    if (std::fpclassify (oversampled) == FP_ZERO && std::fpclassify (hostRate) == FP_ZERO)
        return 0.0f;
    return 20.0f * std::log10 (std::abs (oversampled / hostRate));
}
} // namespace WorkedExamples

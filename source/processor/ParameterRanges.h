#pragma once

#include "engine/CompressorSettings.h"

// Each parameter's range and default in its own units: the one place they are
// written. The parameter layout is built from them, and the processor's first
// settings, before any block, are their defaults. Plain C++, so the engine's
// tests and benchmarks can start from the same defaults without the framework.
namespace ParameterRanges
{
struct FloatRange
{
    float minimum;
    float maximum;
    float defaultValue;
};

inline constexpr FloatRange ratio { 2.0f, 10.0f, 6.0f };
inline constexpr FloatRange threshold { -40.0f, 10.0f, 0.0f }; // dB
inline constexpr FloatRange attack { 0.0f, 10.0f, 5.0f };
inline constexpr FloatRange release { 0.0f, 10.0f, 5.0f };
inline constexpr FloatRange outputGain { -24.0f, 24.0f, 0.0f }; // dB

// "Fixed", "Fixed/Manual", "Manual": the index of the default choice.
inline constexpr const char* arModeChoices[] = { "Fixed", "Fixed/Manual", "Manual" };
inline constexpr int arModeDefault = 2;

inline constexpr bool oversamplingX4Default = false;

// The compressor's settings with every parameter at its default.
constexpr CompressorSettings defaultSettings() noexcept
{
    CompressorSettings settings;
    settings.ratio = ratio.defaultValue;
    settings.threshold = threshold.defaultValue;
    settings.attack = attack.defaultValue;
    settings.release = release.defaultValue;
    settings.arMode = arModeDefault;
    settings.outputGain = outputGain.defaultValue;
    return settings;
}
} // namespace ParameterRanges

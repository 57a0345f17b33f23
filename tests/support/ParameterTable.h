#pragma once

// The plug-in's parameters in the order hosts list them (a host's bypass
// parameter, where it adds one, comes after them), with what hosts and saved
// projects depend on: identifier, name, range, default and its text.
namespace ParameterTable
{
struct Parameter
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue, normalisedDefault;
    const char* defaultText;
};

inline constexpr Parameter inHostOrder[] = {
    { "ratio", "Ratio", 2.0f, 10.0f, 6.0f, 0.5f, "6.00" },
    { "threshold", "Threshold", -40.0f, 10.0f, 0.0f, 0.8f, "0.00" },
    { "attack", "Attack", 0.0f, 10.0f, 5.0f, 0.5f, "5.00" },
    { "release", "Release", 0.0f, 10.0f, 5.0f, 0.5f, "5.00" },
    { "arMode", "A/R Select", 0.0f, 2.0f, 2.0f, 1.0f, "Manual" },
    { "outputGain", "Output Gain", -24.0f, 24.0f, 0.0f, 0.5f, "0.00" },
    { "oversamplingX4", "Oversampling x4", 0.0f, 1.0f, 0.0f, 0.0f, "Off" },
};

inline constexpr int count = static_cast<int> (sizeof (inHostOrder) / sizeof (inHostOrder[0]));
} // namespace ParameterTable

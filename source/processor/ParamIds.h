#pragma once

// Identifiers of the host-automatable parameters. Hosts and saved states refer
// to the parameters by these strings, so they must never change.
namespace ParamIds
{
inline constexpr const char* ratio = "ratio";
inline constexpr const char* threshold = "threshold";
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* arMode = "arMode";
inline constexpr const char* outputGain = "outputGain";
inline constexpr const char* oversamplingX4 = "oversamplingX4";
} // namespace ParamIds

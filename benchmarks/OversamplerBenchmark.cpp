// The oversampler as the processor builds it (SSE2 lanes on x86-64, NEON on
// 64-bit ARM).
#include "OversamplerBenchmark.h"
#include "engine/StereoHalfBandOversampler.h"
#include "processor/HalfBandFilterDesign.h"

DesignedStages designedStages()
{
    const auto hostRate = HalfBandFilterDesign::stageCoefficients (0);
    const auto doubleRate = HalfBandFilterDesign::stageCoefficients (1);
    return { hostRate.up, hostRate.down, doubleRate.up, doubleRate.down };
}

namespace
{
void BM_StereoOversamplerUpDown (benchmark::State& state)
{
    stereoOversamplerUpDown<StereoHalfBandOversampler> (state);
}
} // namespace

BENCHMARK (BM_StereoOversamplerUpDown);

// The oversampler with its lanes forced to plain scalar code: what a machine
// without SSE2 or NEON would run, priced beside the native lanes.
#include "OversamplerBenchmark.h"
#include "engine/StereoHalfBandOversampler.h"

namespace
{
void BM_StereoOversamplerUpDownScalarLanes (benchmark::State& state)
{
    stereoOversamplerUpDown<StereoHalfBandOversampler> (state);
}
} // namespace

BENCHMARK (BM_StereoOversamplerUpDownScalarLanes);

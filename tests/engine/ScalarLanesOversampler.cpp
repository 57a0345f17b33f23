// Compiled against the oversampler whose lanes are forced to scalar code: in
// this file StereoHalfBandOversampler names that build.
#include "OversamplerScript.h"
#include "engine/StereoHalfBandOversampler.h"

#if ! defined(Q9R_ENGINE_SCALAR_LANES)
#error "ScalarLanesOversampler.cpp must be compiled with Q9R_ENGINE_SCALAR_LANES"
#endif

OversamplerRecord runWithScalarLanes (const OversamplerScript& script)
{
    return runOversamplerScript<StereoHalfBandOversampler> (script);
}

#pragma once

#include "engine/StereoHalfBandOversampler.h"

// Allpass coefficients of the two 2x stages of the 4x oversampler: the
// framework's half-band polyphase designs at its maximum-quality settings.
namespace HalfBandFilterDesign
{
// Stage 0 converts between the host rate and 2x, stage 1 between 2x and 4x.
StereoHalfBandOversampler::StageCoefficients stageCoefficients (int stage);
} // namespace HalfBandFilterDesign

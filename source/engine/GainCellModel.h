#pragma once

#include <cstdint>

// Stereo-linked feedback compressor built around a gain cell with a fast and a
// slow charge. The processor sets the block fields once per block, then calls
// processSampleStereo for every sample pair at the model's rate.
//
// All arithmetic is single precision in a fixed order; the results are only
// reproducible when the compiler neither fuses multiply-adds nor reassociates.
class GainCellModel
{
public:
    void setSampleRate (double rate) noexcept;
    void resetState() noexcept;

    // Inputs are taken by value, so callers may write the outputs back into the
    // samples they read. A sample that is not finite is run as silence.
    inline void processSampleStereo (float inLeft, float inRight, float& outLeft, float& outRight) noexcept;

    // Value of a table on a uniform grid over [0, 1) with `size` entries.
    static inline float interpolateLin (float x, const float* table, int size) noexcept;

    // Value of a table on an octave grid: 25 entries (1 down to 2^-22, then 0),
    // or 48 entries mirrored about zero when `bipolar` is set.
    static inline float interpolateExp (float x, const float* table, bool bipolar) noexcept;

    // Coefficients, derived from the sample rate.
    double sampleRate = 44100.0;
    float fastAttackCoeff = 0.0f;
    float fastReleaseCoeff = 0.0f;
    float slowAttackCoeff = 0.0f;
    float slowReleaseCoeff = 0.0f;
    float memoryDecayCoeff = 0.0f;
    float outputSmoothCoeff = 0.0f;

    // State, advanced by every step.
    float fastCell = 0.0f;
    float slowCell = 0.0f;
    float timingMemory = 0.0f;
    float outputStateLeft = 0.0f;
    float outputStateRight = 0.0f;

    // Block fields, written by the processor from the parameters.
    float ratioCurve = 0.0f;
    float feedbackMix = 0.0f;
    float detectorGain = 1.0f;
    float attackStep = 0.0f;
    float releaseStep = 0.0f;
    float ratioMakeupGain = 1.0f;
    float outputGainLinear = 1.0f;
    std::int32_t timingMode = 2;

    // Cell gain applied to the last sample pair (linear, 1 = no reduction).
    float cellGain = 1.0f;

    static const float table3Exp[25];
    static const float table4Lin[24];
    static const float table5Exp[25];
    static const float table6Lin[24];
    static const float table8Lin[46];
    static const float table9Lin[24];
    static const float table10Exp[25];
    static const float table12ExpNeg[48];
    static const float table13Lin[252];
};

#include "GainCellModel.inl"

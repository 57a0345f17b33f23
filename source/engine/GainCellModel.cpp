#include "GainCellModel.h"

#include <cmath>

void GainCellModel::setSampleRate (double rate) noexcept
{
    // Anything at or below 1 Hz, NaN included, runs the model at 1 Hz.
    float fs = 1.0f;
    sampleRate = 1.0;
    if (rate > 1.0)
    {
        fs = static_cast<float> (rate);
        sampleRate = rate;
    }

    // One-pole coefficients from the time constants: 1.3242 ms and 1.782562 ms for
    // the fast cell, 28.01142 ms and 26.26018 ms for the slow cell, 5.898 s for the
    // timing memory's decay; the output low-pass has its corner at 20 kHz.
    fastAttackCoeff = std::exp (-1.0f / (0.0013242f * fs));
    fastReleaseCoeff = std::exp (-1.0f / (fs * 0.001782562f));
    slowAttackCoeff = std::exp (-1.0f / (fs * 0.02801142f));
    slowReleaseCoeff = std::exp (-1.0f / (fs * 0.02626018f));
    memoryDecayCoeff = std::exp (-1.0f / (fs * 5.898f));
    outputSmoothCoeff = 1.0f - std::exp ((20000.0f / fs) * -6.2831855f);
}

void GainCellModel::resetState() noexcept
{
    fastCell = 0.0f;
    slowCell = 0.0f;
    timingMemory = 0.0f;
    outputStateLeft = 0.0f;
    outputStateRight = 0.0f;
    cellGain = 1.0f;
}

// The optimised model against a plain, unoptimised version of the same steps:
// library frexp/ldexp/floor, one branch per rule, every product and sum in the
// order the model rounds them. Any reordering, fused multiply-add or shortcut
// in the optimised code changes some bit of some output over a long run.
#include "ExactFloat.h"
#include "ModelSettings.h"
#include "SeededNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
float referenceLin (float x, const float* table, int size)
{
    constexpr float bound = 0.9999999f;
    if (x < -bound)
        x = 0.0f;
    else if (x > bound)
        x = bound;
    else if (x < 0.0f)
        x = 0.0f;

    const float pos = static_cast<float> (size - 1) * x;
    const int i = static_cast<int> (std::floor (pos));
    if (i == size - 1)
        return table[size - 1];

    const float frac = pos - static_cast<float> (i);
    const float a = frac * table[i + 1];
    const float b = (1.0f - frac) * table[i];
    return a + b;
}

float referenceExp (float x, const float* table, bool bipolar)
{
    constexpr float bound = 0.9999999f;
    const float* base = bipolar ? table + 23 : table;
    bool mirrored;

    if (x < -bound)
    {
        x = -bound;
        mirrored = bipolar;
    }
    else if (x > bound)
    {
        x = bound;
        mirrored = false;
    }
    else
    {
        if (x * 1000000.0f == 0.0f)
            return base[23];
        mirrored = bipolar && x < 0.0f;
    }

    int e = 0;
    const float m = std::frexp (x, &e);
    int k = 1 - e;
    float frac;

    if (k > 22)
    {
        frac = std::ldexp (m, e + 22);
        k = 23;
    }
    else if (m > 0.0f)
    {
        frac = 2.0f * (m - 0.5f);
    }
    else
    {
        frac = 2.0f * (m + 0.5f);
    }

    if (mirrored)
    {
        frac = frac + 1.0f;
        k = -k;
    }

    return (base[k] - base[k + 1]) * frac + base[k + 1];
}

// One step, from the model's fields, written out rule by rule.
void referenceStep (GainCellModel& m, float inLeft, float inRight, float& outLeft, float& outRight)
{
    const float c = m.fastCell;
    const float d = m.slowCell;

    const float e = c * 0.2998201f + d * 0.07990409f;
    float f = e + 0.0029900903f;
    f = f < -0.9999999f ? -0.9999999f : (f > 0.9999999f ? 0.9999999f : f);
    const float h = 0.0029900903f / f;

    const float g = referenceLin (referenceExp (e, GainCellModel::table5Exp, false), GainCellModel::table6Lin, 24);
    const float M = (g * 0.4595526f + (1.0f - g)) * m.feedbackMix
                    + (0.01193628f * g + 0.9323384f * (1.0f - g)) * (1.0f - m.feedbackMix);

    const float xL = ((inLeft * 0.08098298f) * M) * m.detectorGain;
    const float xR = ((inRight * 0.08098298f) * M) * m.detectorGain;
    const float yL = referenceExp (xL, GainCellModel::table12ExpNeg, true);
    const float yR = referenceExp (xR, GainCellModel::table12ExpNeg, true);
    const float x = std::max (std::fabs (yL), std::fabs (yR));

    float v = x;
    if (m.timingMode != 0)
    {
        const float s = m.timingMemory;
        float candidate, next;
        if (x < s)
        {
            candidate = s * m.memoryDecayCoeff - m.releaseStep;
            next = x > candidate ? x : candidate;
        }
        else
        {
            candidate = s + m.attackStep;
            next = candidate > x ? x : candidate;
        }
        m.timingMemory = next;
        v = m.timingMode == 2 ? next : (candidate > x ? candidate : x);
    }

    const float w = referenceLin (v, GainCellModel::table13Lin, 252);
    const float k1 = w > c ? m.fastAttackCoeff : m.fastReleaseCoeff;
    const float k2 = w > d ? m.slowAttackCoeff : m.slowReleaseCoeff;
    m.fastCell = (c - w) * k1 + w;
    m.slowCell = (d - w) * k2 + w;
    m.cellGain = h;

    const float targetL = (((m.ratioMakeupGain * inLeft) * m.outputGainLinear) * h) * 33.768673f;
    const float targetR = (((m.ratioMakeupGain * inRight) * m.outputGainLinear) * h) * 33.768673f;
    m.outputStateLeft = (targetL - m.outputStateLeft) * m.outputSmoothCoeff + m.outputStateLeft;
    m.outputStateRight = (targetR - m.outputStateRight) * m.outputSmoothCoeff + m.outputStateRight;
    outLeft = m.outputStateLeft;
    outRight = m.outputStateRight;
}

struct ReferenceCase
{
    const char* name;
    double sampleRate;
    ModelSettings settings;
};

TEST (ReferenceModel, OptimisedStepMatchesTheTranscriptionBitForBit)
{
    const ReferenceCase cases[] = {
        { "defaults", 48000.0, defaultModelSettings() },
        { "fixed, ratio 4, threshold -20", 48000.0, { 4.0f, -20.0f, 5.0f, 5.0f, 0, 0.0f } },
        { "fixed/manual, fast attack, slow release", 44100.0, { 8.0f, -30.0f, 0.5f, 9.5f, 1, 6.0f } },
        { "manual, oversampled rate", 192000.0, { 2.0f, -40.0f, 10.0f, 0.0f, 2, -12.0f } },
        { "fixed/manual, top release", 96000.0, { 10.0f, 10.0f, 3.3f, 10.0f, 1, 24.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto optimised = preparedModel (c.sampleRate, c.settings);
        auto reference = optimised;

        // Noise whose level sweeps from silence to well past saturation and
        // back, with a few exact zeros and sign changes on one channel only.
        SeededNoise noise (12345u);
        for (int i = 0; i < 40000; ++i)
        {
            const float uniform = noise.next (1.0f);
            const float envelope = std::pow (10.0f, -3.0f
                                                        + 3.2f * std::sin (static_cast<float> (i) * 0.0004f)
                                                              * std::sin (static_cast<float> (i) * 0.0004f));
            const float left = uniform * envelope;
            const float right = (i % 997 == 0) ? 0.0f : -0.5f * left + 0.1f * envelope;

            float optimisedLeft, optimisedRight, referenceLeft, referenceRight;
            optimised.processSampleStereo (left, right, optimisedLeft, optimisedRight);
            referenceStep (reference, left, right, referenceLeft, referenceRight);

            using ExactFloat::sameFloatBits;
            ASSERT_TRUE (sameFloatBits (referenceLeft, optimisedLeft)) << "left, sample " << i;
            ASSERT_TRUE (sameFloatBits (referenceRight, optimisedRight)) << "right, sample " << i;
            ASSERT_TRUE (sameFloatBits (reference.cellGain, optimised.cellGain)) << "cell gain, sample " << i;
            ASSERT_TRUE (sameFloatBits (reference.timingMemory, optimised.timingMemory))
                << "timing memory, sample " << i;
        }
    }
}
} // namespace

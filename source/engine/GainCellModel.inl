// Inline part of GainCellModel: the two table lookups and the per-sample step.
// Included at the end of GainCellModel.h.
//
// The curve tables and constants are exact float values, and each expression
// rounds in a fixed order: reordering a product or sum, or fusing a multiply
// with an add, changes output bits.

#include "FloatBits.h"

#include <cmath>
#include <cstdint>

// Exact replacements for std::frexp and std::ldexp on float. The
// library calls are out-of-line on baseline x86-64; these give the same values
// (bit for bit) from integer operations on the representation, so the
// per-sample path calls nothing.
namespace floatbits
{
// x = m * 2^exponent with 0.5 <= |m| < 1; zero, infinity and NaN come back
// unchanged with exponent 0.
inline float frexp (float x, int& exponent) noexcept
{
    std::uint32_t u = toBits (x);
    const std::uint32_t biased = (u >> 23) & 0xffu;
    exponent = 0;

    if (biased == 0xffu || (u & 0x7fffffffu) == 0)
        return x;

    if (biased == 0)
    {
        // Subnormal: shift the leading mantissa bit up to the implicit-one position.
        std::uint32_t mantissa = u & 0x007fffffu;
        const int shift = __builtin_clz (mantissa) - 8;
        mantissa <<= shift;
        exponent = -125 - shift;
        return fromBits ((u & 0x80000000u) | (126u << 23) | (mantissa & 0x007fffffu));
    }

    exponent = static_cast<int> (biased) - 126;
    return fromBits ((u & 0x807fffffu) | (126u << 23));
}

// x * 2^n, correctly rounded. Scaling by an exact power of two is a single
// rounding, which is what ldexp gives; out-of-range n is split in two steps.
inline float ldexp (float x, int n) noexcept
{
    if (n > 127)
    {
        x *= 0x1p127f;
        n -= 127;
        if (n > 127)
        {
            x *= 0x1p127f;
            n -= 127;
            if (n > 127)
                n = 127;
        }
    }
    else if (n < -126)
    {
        // 2^-102 keeps the intermediate normal, so only the last step rounds.
        x *= 0x1p-102f;
        n += 102;
        if (n < -126)
        {
            x *= 0x1p-102f;
            n += 102;
            if (n < -126)
                n = -126;
        }
    }
    return x * fromBits (static_cast<std::uint32_t> (127 + n) << 23);
}

} // namespace floatbits

inline float GainCellModel::interpolateLin (float x, const float* table, int size) noexcept
{
    constexpr float bound = 0.9999999f;

    // Every negative input reads as 0; so does NaN, which fails the second test.
    x = x > bound ? bound : x;
    x = x >= 0.0f ? x : 0.0f;

    // pos lies in [0, size - 1), where truncation is the floor.
    const float pos = static_cast<float> (size - 1) * x;
    const int i = static_cast<int> (pos);

    if (i == size - 1) // only when size is 1
        return table[size - 1];

    const float frac = pos - static_cast<float> (i);
    const float upper = frac * table[i + 1];
    const float lower = (1.0f - frac) * table[i];
    return upper + lower;
}

inline float GainCellModel::interpolateExp (float x, const float* table, bool bipolar) noexcept
{
    constexpr float bound = 0.9999999f;
    const float* const base = bipolar ? table + 23 : table;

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
        // Zero of either sign (and, with denormals-are-zero, any subnormal)
        // takes the point for 2^-22. NaN is read as zero too.
        // One test of the magnitude: testing each sign in turn makes a jump
        // that follows the audio's sign, and is mispredicted half the time.
        const float scaled = x * 1000000.0f;
        if (! (std::fabs (scaled) > 0.0f))
            return base[23];
        mirrored = bipolar && x < 0.0f;
    }

    int e;
    const float m = floatbits::frexp (x, e);
    int k = 1 - e;

    float frac;
    if (k > 22)
    {
        // Below 2^-22: one segment from the point for 2^-22 down to 0.
        frac = floatbits::ldexp (m, e + 22);
        k = 23;
    }
    else
    {
        // 2 * (m - 0.5) for positive m, 2 * (m + 0.5) for negative m; the sign
        // of audio is random, so this is selected by bits rather than a branch.
        const float half = floatbits::fromBits (0x3f000000u | (floatbits::toBits (m) & 0x80000000u));
        frac = 2.0f * (m - half);
    }

    // The mirrored half: frac + 1 and -k. frac is never -0 here, so adding 0
    // when not mirrored leaves it unchanged.
    frac = frac + static_cast<float> (mirrored);
    const int flip = -static_cast<int> (mirrored);
    k = (k ^ flip) - flip;

    return (base[k] - base[k + 1]) * frac + base[k + 1];
}

inline void GainCellModel::processSampleStereo (float inLeft, float inRight, float& outLeft, float& outRight) noexcept
{
    constexpr float fastWeight = 0.2998201f;
    constexpr float slowWeight = 0.07990409f;
    constexpr float cellOffset = 0.0029900903f;
    constexpr float detectorScale = 0.08098298f;
    constexpr float lineAFull = 0.4595526f;
    constexpr float lineBZero = 0.9323384f;
    constexpr float lineBFull = 0.01193628f;
    constexpr float outputScale = 33.768673f;
    constexpr float bound = 0.9999999f;
    constexpr float largestFinite = 3.40282347e38f;

    // A sample that is not finite is run as silence, so state never picks up
    // an infinity or a NaN from the host.
    inLeft = std::fabs (inLeft) <= largestFinite ? inLeft : 0.0f;
    inRight = std::fabs (inRight) <= largestFinite ? inRight : 0.0f;

    const float c = fastCell;
    const float d = slowCell;

    const float charge = c * fastWeight + d * slowWeight;

    float divisor = charge + cellOffset;
    divisor = divisor < -bound ? -bound : divisor;
    divisor = divisor > bound ? bound : divisor;
    const float h = cellOffset / divisor;

    // The harder the cell works, the less the detector sees.
    const float g = interpolateLin (interpolateExp (charge, table5Exp, false), table6Lin, 24);
    const float oneMinusG = 1.0f - g;
    const float lineA = g * lineAFull + oneMinusG;
    const float lineB = lineBFull * g + lineBZero * oneMinusG;
    const float feedback = lineA * feedbackMix + lineB * (1.0f - feedbackMix);

    const float detectLeft = ((inLeft * detectorScale) * feedback) * detectorGain;
    const float detectRight = ((inRight * detectorScale) * feedback) * detectorGain;
    const float levelLeft = std::fabs (interpolateExp (detectLeft, table12ExpNeg, true));
    const float levelRight = std::fabs (interpolateExp (detectRight, table12ExpNeg, true));
    const float level = levelLeft > levelRight ? levelLeft : levelRight;

    float drive = level;
    if (timingMode != 0)
    {
        // Both branches are computed and one is selected: with audio the
        // comparison is close to random.
        const float s = timingMemory;
        const bool falling = level < s;
        const float fallCandidate = s * memoryDecayCoeff - releaseStep;
        const float riseCandidate = s + attackStep;
        const float candidate = falling ? fallCandidate : riseCandidate;
        const float fallMemory = level > candidate ? level : candidate;
        const float riseMemory = candidate > level ? level : candidate;
        const float memory = falling ? fallMemory : riseMemory;
        timingMemory = memory;

        // Mode 1 passes a rising level at once and lets the memory hold up a falling one.
        if (timingMode == 2)
            drive = memory;
        else
            drive = candidate > level ? candidate : level;
    }

    const float w = interpolateLin (drive, table13Lin, 252);

    const float k1 = w > c ? fastAttackCoeff : fastReleaseCoeff;
    const float k2 = w > d ? slowAttackCoeff : slowReleaseCoeff;
    fastCell = (c - w) * k1 + w;
    slowCell = (d - w) * k2 + w;

    cellGain = h;

    const float targetLeft = (((ratioMakeupGain * inLeft) * outputGainLinear) * h) * outputScale;
    const float targetRight = (((ratioMakeupGain * inRight) * outputGainLinear) * h) * outputScale;
    outputStateLeft = (targetLeft - outputStateLeft) * outputSmoothCoeff + outputStateLeft;
    outputStateRight = (targetRight - outputStateRight) * outputSmoothCoeff + outputStateRight;
    outLeft = outputStateLeft;
    outRight = outputStateRight;
}

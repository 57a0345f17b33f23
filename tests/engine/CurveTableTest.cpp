#include "engine/GainCellModel.h"
#include "ModelSettings.h"
#include "ExactFloat.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>

namespace
{
using M = GainCellModel;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A one-sided octave table whose entry j holds its own grid input 2^(1-j), so a
// lookup should return (about) its argument.
std::array<float, 25> oneSidedIdentity()
{
    std::array<float, 25> t {};
    t[0] = 4.0f; // never read for inputs up to 1
    for (std::size_t j = 1; j <= 23; ++j)
        t[j] = std::ldexp (1.0f, 1 - static_cast<int> (j));
    t[24] = 0.0f;
    return t;
}

// The same for the bipolar layout: -0, -2^-22 ... -1, then 1 ... 2^-22, 0.
std::array<float, 48> bipolarIdentity()
{
    std::array<float, 48> t {};
    t[0] = -0.0f;
    for (std::size_t j = 0; j <= 22; ++j)
        t[23 - j] = -std::ldexp (1.0f, -static_cast<int> (j));
    for (std::size_t j = 1; j <= 23; ++j)
        t[23 + j] = std::ldexp (1.0f, 1 - static_cast<int> (j));
    t[47] = 0.0f;
    return t;
}

struct LookupCase
{
    const char* what;
    float actual;
    float expected;
    float tolerance; // 0: must match to the bit
};

TEST (CurveLookup, EdgeCases)
{
    const float three[3] = { 0.25f, 0.7f, 3.0f };
    const float single[1] = { 0.4f };
    const auto id1 = oneSidedIdentity();
    const auto id2 = bipolarIdentity();
    const float* t3 = M::table3Exp;
    const float* t12 = M::table12ExpNeg;

    const LookupCase cases[] = {
        { "lin 0", M::interpolateLin (0.0f, M::table4Lin, 24), M::table4Lin[0], 0 },
        { "lin -0", M::interpolateLin (-0.0f, M::table9Lin, 24), M::table9Lin[0], 0 },
        { "lin negative", M::interpolateLin (-0.5f, M::table13Lin, 252), M::table13Lin[0], 0 },
        { "lin below -1", M::interpolateLin (-2.0f, M::table8Lin, 46), M::table8Lin[0], 0 },
        { "lin -inf", M::interpolateLin (-inf, M::table8Lin, 46), M::table8Lin[0], 0 },
        { "lin NaN reads as 0", M::interpolateLin (nan, M::table6Lin, 24), M::table6Lin[0], 0 },
        { "lin on a grid point", M::interpolateLin (0.5f, three, 3), three[1], 0 },
        { "lin between grid points", M::interpolateLin (0.75f, three, 3), 0.5f * (0.7f + 3.0f), 1e-6f },
        { "lin size 1", M::interpolateLin (0.9f, single, 1), single[0], 0 },
        { "lin 1 on table13", M::interpolateLin (1.0f, M::table13Lin, 252), 1.0f, 0 },
        { "lin +inf on table13", M::interpolateLin (inf, M::table13Lin, 252), 1.0f, 0 },
        { "lin 1 on table4", M::interpolateLin (1.0f, M::table4Lin, 24), 0.999999f, 1e-6f },
        { "exp 0.75 is the mean of 1 and 2", M::interpolateExp (0.75f, t3, false), 0.5f * (t3[1] + t3[2]), 1e-7f },
        { "exp 0.5", M::interpolateExp (0.5f, t3, false), t3[2], 0 },
        { "exp 0", M::interpolateExp (0.0f, t3, false), t3[23], 0 },
        { "exp -0", M::interpolateExp (-0.0f, id1.data(), false), id1[23], 0 },
        { "exp NaN reads as 0", M::interpolateExp (nan, id1.data(), false), id1[23], 0 },
        { "exp 2^-23", M::interpolateExp (0x1p-23f, id1.data(), false), 0x1p-23f, 0 },
        { "exp 3 * 2^-25", M::interpolateExp (0x3p-25f, id1.data(), false), 0x3p-25f, 0 },
        { "exp smallest subnormal", M::interpolateExp (0x1p-149f, id1.data(), false), 0x1p-149f, 0 },
        { "exp 1", M::interpolateExp (1.0f, id1.data(), false), 0.9999999f, 1e-7f },
        { "bipolar 0", M::interpolateExp (0.0f, t12, true), 0.0f, 0 },
        { "bipolar -0", M::interpolateExp (-0.0f, t12, true), t12[46], 0 },
        { "bipolar NaN reads as 0", M::interpolateExp (nan, t12, true), t12[46], 0 },
        { "bipolar -2^-6", M::interpolateExp (-0x1p-6f, t12, true), 0.3915463f, 0 },
        { "bipolar 2^-6", M::interpolateExp (0x1p-6f, t12, true), 0.3895463f, 0 },
        { "bipolar -2^-23", M::interpolateExp (-0x1p-23f, id2.data(), true), -0x1p-23f, 0 },
        { "bipolar -1", M::interpolateExp (-1.0f, id2.data(), true), -0.9999999f, 1e-7f },
        { "bipolar -inf", M::interpolateExp (-inf, id2.data(), true), -0.9999999f, 1e-7f },
        { "bipolar +inf", M::interpolateExp (inf, id2.data(), true), 0.9999999f, 1e-7f },
    };

    for (const auto& c : cases)
    {
        if (ExactFloat::sameBits (c.tolerance, 0.0f))
            EXPECT_TRUE (ExactFloat::sameFloatBits (c.expected, c.actual)) << c.what;
        else
            EXPECT_NEAR (c.actual, c.expected, c.tolerance) << c.what;
    }

    // From 1 upward the last entry is approached but not reached.
    EXPECT_LT (M::interpolateLin (1.0f, M::table4Lin, 24), M::table4Lin[23]);

    // The detector saturates at 1 from magnitude 1/16 on both sides.
    for (const float x : { 0.0625f, 0.1f, 0.5f, 1.0f, 7.0f, inf })
    {
        EXPECT_EQ (M::interpolateExp (x, t12, true), 1.0f) << x;
        EXPECT_EQ (M::interpolateExp (-x, t12, true), 1.0f) << -x;
    }
}

// With tables that hold their own grid inputs, a lookup is the identity up to
// rounding: this pins every index and the direction of every interpolation.
TEST (CurveLookup, GridMatchesTableLayout)
{
    const auto id1 = oneSidedIdentity();
    const auto id2 = bipolarIdentity();
    std::array<float, 252> idLin {};
    for (int i = 0; i < 252; ++i)
        idLin[static_cast<std::size_t> (i)] = static_cast<float> (i) / 251.0f;

    for (float x = 1.0e-9f; x < 0.99f; x *= 1.0137f)
    {
        EXPECT_NEAR (M::interpolateExp (x, id1.data(), false), x, 4e-7f * x) << x;
        EXPECT_NEAR (M::interpolateExp (x, id2.data(), true), x, 4e-7f * x) << x;
        EXPECT_NEAR (M::interpolateExp (-x, id2.data(), true), -x, 4e-7f * x + 1e-13f) << -x;
        EXPECT_NEAR (M::interpolateLin (x, idLin.data(), 252), x, 2e-6f) << x;
    }
}

// Single entries of every table at their exact values, plus the shapes the
// curves must keep.
TEST (CurveTables, SpotValues)
{
    struct Entry
    {
        const float* table;
        int index;
        float value;
    };
    const Entry entries[] = {
        { M::table3Exp, 0, 0.999999f },
        { M::table3Exp, 7, 0.01702715f },
        { M::table4Lin, 1, 0.03416149f },
        { M::table4Lin, 21, 0.921473f },
        { M::table5Exp, 0, 0.01f },
        { M::table5Exp, 16, 0.004130001f },
        { M::table6Lin, 13, 0.565213f },
        { M::table8Lin, 11, 0.000807641f },
        { M::table8Lin, 45, 3.24566e-6f },
        { M::table9Lin, 22, 3.280834e-10f },
        { M::table9Lin, 23, -4.3328e-9f },
        { M::table10Exp, 7, 0.9992085f },
        { M::table12ExpNeg, 0, 2.987261e-6f },
        { M::table12ExpNeg, 18, 0.7830927f },
        { M::table12ExpNeg, 37, 0.001058956f },
        { M::table13Lin, 1, 0.002895139f },
        { M::table13Lin, 59, 0.5936688f },
        { M::table13Lin, 98, 0.9980482f },
    };
    for (const auto& e : entries)
        EXPECT_EQ (e.table[e.index], e.value) << "entry " << e.index;
}

// The sum of each table's entries, in double precision: a change to any single
// digit of any entry moves its sum by far more than the tolerance.
TEST (CurveTables, Sums)
{
    struct Sum
    {
        const char* name;
        const float* begin;
        const float* end;
        double sum;
    };
    const Sum sums[] = {
        { "table3Exp", std::begin (M::table3Exp), std::end (M::table3Exp), 3.304809333756566 },
        { "table4Lin", std::begin (M::table4Lin), std::end (M::table4Lin), 11.999999027699232 },
        { "table5Exp", std::begin (M::table5Exp), std::end (M::table5Exp), 8.163389709476178 },
        { "table6Lin", std::begin (M::table6Lin), std::end (M::table6Lin), 11.99988917261362 },
        { "table8Lin", std::begin (M::table8Lin), std::end (M::table8Lin), 0.026840764629014302 },
        { "table9Lin", std::begin (M::table9Lin), std::end (M::table9Lin), 0.000275950542006298 },
        { "table10Exp", std::begin (M::table10Exp), std::end (M::table10Exp), 24.627195179462433 },
        { "table12ExpNeg", std::begin (M::table12ExpNeg), std::end (M::table12ExpNeg), 13.111308775970201 },
        { "table13Lin", std::begin (M::table13Lin), std::end (M::table13Lin), 201.5866295832675 },
    };
    for (const auto& s : sums)
        EXPECT_NEAR (std::accumulate (s.begin, s.end, 0.0), s.sum, 1e-12 * s.sum) << s.name;
}

bool allEqual (const float* t, int from, int to, float value)
{
    for (int i = from; i <= to; ++i)
        if (! ExactFloat::sameBits (t[i], value))
            return false;
    return true;
}

bool strictlyIncreasing (const float* t, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (! (t[i] < t[i + 1]))
            return false;
    return true;
}

bool strictlyDecreasing (const float* t, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (! (t[i] > t[i + 1]))
            return false;
    return true;
}

TEST (CurveTables, Shapes)
{
    EXPECT_TRUE (strictlyDecreasing (M::table3Exp, 0, 8));
    EXPECT_TRUE (allEqual (M::table3Exp, 8, 24, 0.01f));

    EXPECT_TRUE (strictlyIncreasing (M::table4Lin, 0, 23));
    EXPECT_TRUE (strictlyIncreasing (M::table6Lin, 0, 23));
    EXPECT_EQ (M::table4Lin[23], 0.999999f);
    EXPECT_EQ (M::table6Lin[23], 0.999999f);

    EXPECT_TRUE (strictlyDecreasing (M::table5Exp, 1, 18));
    EXPECT_TRUE (allEqual (M::table5Exp, 18, 24, 1e-5f));

    EXPECT_TRUE (allEqual (M::table8Lin, 0, 10, 0.002257127f));
    EXPECT_TRUE (strictlyDecreasing (M::table8Lin, 10, 45));

    EXPECT_TRUE (allEqual (M::table9Lin, 0, 2, 4.848326e-5f));
    EXPECT_TRUE (strictlyDecreasing (M::table9Lin, 2, 23));
    EXPECT_LT (M::table9Lin[23], 0.0f);

    EXPECT_TRUE (allEqual (M::table10Exp, 0, 1, 0.8766871f));
    EXPECT_TRUE (strictlyIncreasing (M::table10Exp, 1, 8));
    EXPECT_TRUE (allEqual (M::table10Exp, 8, 24, 1.0f));

    // Negative half doubles per octave up to saturation; the positive half is
    // about 0.002 lower, mirrored, and 0 from 2^-14 down.
    for (int i = 0; i < 18; ++i)
        EXPECT_NEAR (M::table12ExpNeg[i + 1] / M::table12ExpNeg[i], 2.0f, 1e-5f) << i;
    EXPECT_TRUE (allEqual (M::table12ExpNeg, 19, 28, 1.0f));
    EXPECT_TRUE (allEqual (M::table12ExpNeg, 38, 47, 0.0f));
    for (int j = 5; j <= 13; ++j) // entries for -2^-j and 2^-j
        EXPECT_NEAR (M::table12ExpNeg[23 - j] - M::table12ExpNeg[24 + j], 0.002f, 1e-6f) << j;

    EXPECT_EQ (M::table13Lin[0], 0.0f);
    EXPECT_TRUE (strictlyIncreasing (M::table13Lin, 0, 99));
    EXPECT_TRUE (allEqual (M::table13Lin, 99, 251, 1.0f));
}

// The block fields the tables produce across the parameter ranges, against
// worked values to the digits given.
TEST (CurveTables, BlockFieldMapping)
{
    struct RatioCase
    {
        float ratio, feedbackMix, mixTolerance, makeup;
    };
    const RatioCase ratios[] = { { 2, 0.00786f, 5e-6f, 1.0f },    { 3, 0.1466f, 5e-5f, 0.98382f },
                                 { 4, 0.2953f, 5e-5f, 0.96679f }, { 6, 0.5639f, 5e-5f, 0.93438f },
                                 { 8, 0.782f, 5e-4f, 0.90553f },  { 10, 0.9921f, 5e-5f, 0.87669f } };
    for (const auto& r : ratios)
    {
        auto s = defaultModelSettings();
        s.ratio = r.ratio;
        const auto model = preparedModel (44100.0, s);
        EXPECT_NEAR (model.feedbackMix, r.feedbackMix, r.mixTolerance) << r.ratio;
        EXPECT_NEAR (model.ratioMakeupGain, r.makeup, 5e-6f) << r.ratio;
    }

    struct TimeCase
    {
        float setting, attackStep, attackTolerance, releaseStep, releaseTolerance;
    };
    const TimeCase times[] = { { 0.0f, 0.002257127f, 0, 4.848326e-5f, 0 },
                               { 5.0f, 3.34e-5f, 5e-8f, 2.40e-6f, 5e-9f },
                               { 10.0f, 3.2457e-6f, 5e-11f, -4.33e-9f, 5e-12f } };
    for (const auto& t : times)
    {
        auto s = defaultModelSettings();
        s.attack = t.setting;
        s.release = t.setting;
        const auto model = preparedModel (44100.0, s);
        EXPECT_NEAR (model.attackStep, t.attackStep, t.attackTolerance) << t.setting;
        EXPECT_NEAR (model.releaseStep, t.releaseStep, t.releaseTolerance) << t.setting;
    }

    auto s = defaultModelSettings();
    s.threshold = -40.0f;
    EXPECT_EQ (preparedModel (44100.0, s).detectorGain, 1.0f);
    s.threshold = 10.0f;
    EXPECT_NEAR (preparedModel (44100.0, s).detectorGain, 0.003162f, 5e-7f);
    EXPECT_NEAR (preparedModel (44100.0, s).outputGainLinear, 0.031623f, 5e-7f);
}
} // namespace

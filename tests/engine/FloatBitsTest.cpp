#include "engine/GainCellModel.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using floatbits::fromBits;
using floatbits::toBits;

bool sameFloat (float a, float b)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);
    return toBits (a) == toBits (b);
}

// Special values, every power of two with its neighbours, a sweep of the
// subnormals, values around small integers and halves, and random bit patterns.
std::vector<float> probeValues()
{
    std::vector<float> values { 0.0f,
                                std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(),
                                FLT_MIN,
                                FLT_MAX,
                                std::numeric_limits<float>::denorm_min(),
                                fromBits (0x007fffffu),
                                0.9999999f,
                                4194304.0f,
                                8388607.5f,
                                8388608.0f,
                                16777215.0f };

    for (int e = -149; e <= 127; ++e)
    {
        const float p = std::ldexp (1.0f, e);
        values.insert (values.end(), { p, std::nextafter (p, 0.0f), std::nextafter (p, INFINITY), 1.5f * p });
    }

    for (std::uint32_t u = 1; u < 0x00800000u; u += 4099)
        values.push_back (fromBits (u));

    for (int n = -300; n <= 300; ++n)
    {
        const float f = static_cast<float> (n);
        values.insert (values.end(), { f, f + 0.5f, std::nextafter (f, -INFINITY), std::nextafter (f, INFINITY) });
    }

    std::uint32_t state = 0x12345678u;
    for (int i = 0; i < 200000; ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        values.push_back (fromBits (state));
    }

    const auto count = values.size();
    for (std::size_t i = 0; i < count; ++i)
        values.push_back (-values[i]);
    return values;
}

TEST (FloatBits, FrexpMatchesLibrary)
{
    int failures = 0;
    for (const float x : probeValues())
    {
        int e = 12345;
        int libE = 12345;
        const float m = floatbits::frexp (x, e);
        const float libM = std::frexp (x, &libE);
        // The exponent of infinity or NaN is unspecified; only finite values are compared.
        const bool exponentMatches = ! std::isfinite (x) || e == libE;
        if (! sameFloat (m, libM) || ! exponentMatches)
        {
            ADD_FAILURE() << "frexp(" << x << "): " << m << " * 2^" << e << " vs " << libM << " * 2^" << libE;
            if (++failures == 10)
                return;
        }
    }
}

TEST (FloatBits, LdexpMatchesLibrary)
{
    const std::vector<float> values = probeValues();
    int failures = 0;
    for (int n = -320; n <= 320; ++n)
    {
        // A stride through the probe values keeps the run short while every
        // exponent meets a spread of mantissas, subnormals and specials.
        for (std::size_t i = static_cast<std::size_t> (n + 320) % 97; i < values.size(); i += 97)
        {
            const float x = values[i];
            if (! sameFloat (floatbits::ldexp (x, n), std::ldexp (x, n)))
            {
                ADD_FAILURE() << "ldexp(" << x << ", " << n << "): " << floatbits::ldexp (x, n) << " vs "
                              << std::ldexp (x, n);
                if (++failures == 10)
                    return;
            }
        }
    }
}

// The lookup splits every input below 2^-22 and scales the mantissa back up by
// 2^(e+22); check that use exhaustively over its exponents.
TEST (FloatBits, LdexpOnSmallInputSplit)
{
    int failures = 0;
    for (std::uint32_t u = 1; u < toBits (0x1p-22f); u += 977)
    {
        for (const float x : { fromBits (u), -fromBits (u) })
        {
            int e;
            const float m = floatbits::frexp (x, e);
            if (! sameFloat (floatbits::ldexp (m, e + 22), std::ldexp (m, e + 22)))
            {
                ADD_FAILURE() << "ldexp(" << m << ", " << e + 22 << ")";
                if (++failures == 10)
                    return;
            }
        }
    }
}
} // namespace

#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

// Bit-for-bit float comparison, for tests that claim exactness: the bit
// patterns are compared, so -0 differs from +0 and a NaN equals the same NaN.
namespace ExactFloat
{
inline std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

inline bool sameBits (float a, float b)
{
    return bitsOf (a) == bitsOf (b);
}

// "0x3f000000 (0.5)": the bits and the value, to the last digit.
inline std::string describe (float value)
{
    std::ostringstream text;
    text << "0x" << std::hex << std::setw (8) << std::setfill ('0') << bitsOf (value) << std::dec << " ("
         << std::setprecision (std::numeric_limits<float>::max_digits10) << value << ")";
    return text.str();
}

// Whether two floats have the same bits; a failure shows both in hex and decimal.
inline ::testing::AssertionResult sameFloatBits (float expected, float actual)
{
    if (sameBits (expected, actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << describe (expected) << ", got " << describe (actual);
}

// Whether `count` floats from each have the same bits; a failure names the
// first index that differs and both values there in hex and decimal.
inline ::testing::AssertionResult sameSamples (const float* expected, const float* actual, std::size_t count)
{
    if (count == 0 || std::memcmp (expected, actual, count * sizeof (float)) == 0)
        return ::testing::AssertionSuccess();

    for (std::size_t i = 0; i < count; ++i)
        if (! sameBits (expected[i], actual[i]))
            return ::testing::AssertionFailure() << "first difference at index " << i << ": expected "
                                                 << describe (expected[i]) << ", got " << describe (actual[i]);

    return ::testing::AssertionSuccess();
}

// Whether two audio buffers (anything with getNumChannels, getNumSamples and
// getReadPointer) hold the same bits; a failure names the channel, the first
// index that differs there and both values.
template <typename Buffer>
::testing::AssertionResult sameBuffers (const Buffer& expected, const Buffer& actual)
{
    if (expected.getNumChannels() != actual.getNumChannels() || expected.getNumSamples() != actual.getNumSamples())
        return ::testing::AssertionFailure()
               << expected.getNumChannels() << " x " << expected.getNumSamples() << " expected, got "
               << actual.getNumChannels() << " x " << actual.getNumSamples();

    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
    {
        auto result = sameSamples (expected.getReadPointer (channel), actual.getReadPointer (channel),
                                   static_cast<std::size_t> (expected.getNumSamples()));
        if (! result)
            return result << " in channel " << channel;
    }

    return ::testing::AssertionSuccess();
}
} // namespace ExactFloat

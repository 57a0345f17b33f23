// The helpers every test's signals and comparisons rest on.
#include "ExactFloat.h"
#include "SeededNoise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The generator's first samples, worked out from its definition: a change to
// the generator would change every test signal made from it.
TEST (SeededNoise, GivesTheSameBitsEverywhere)
{
    SeededNoise noise (1);
    EXPECT_EQ (ExactFloat::bitsOf (noise.next (1.0f)), 0xbf06ef4eu);
    EXPECT_EQ (ExactFloat::bitsOf (noise.next (1.0f)), 0xbe85ddecu);
    EXPECT_EQ (noise.nextBits(), 0x8116017eu);
}

TEST (SeededNoise, IntegersCoverTheirRangeAndNoMore)
{
    SeededNoise noise (7);
    std::vector<int> seen (6, 0);
    for (int i = 0; i < 6000; ++i)
    {
        const auto value = noise.nextInt (-2, 3);
        ASSERT_GE (value, -2);
        ASSERT_LE (value, 3);
        ++seen[static_cast<std::size_t> (value + 2)];
    }
    for (const auto count : seen)
        EXPECT_GT (count, 800);

    for (int i = 0; i < 1000; ++i)
    {
        const auto unit = noise.nextUnit();
        ASSERT_GE (unit, 0.0f);
        ASSERT_LT (unit, 1.0f);
    }
}

// Bits, not values: zeros of opposite sign differ, a NaN equals itself, and a
// failure names the first index that differs with both values in hex.
TEST (ExactFloat, ComparesBitsAndNamesTheFirstDifference)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (ExactFloat::sameBits (0.0f, -0.0f));
    EXPECT_TRUE (ExactFloat::sameBits (nan, nan));
    EXPECT_TRUE (ExactFloat::sameFloatBits (0.5f, 0.5f));

    const float expected[] = { 1.0f, 0.0f, 0.0f, 2.0f };
    const float actual[] = { 1.0f, 0.0f, -0.0f, 3.0f };
    EXPECT_TRUE (ExactFloat::sameSamples (expected, actual, 2));

    const auto result = ExactFloat::sameSamples (expected, actual, 4);
    ASSERT_FALSE (result);
    const std::string message = result.message();
    EXPECT_NE (message.find ("index 2"), std::string::npos) << message;
    EXPECT_NE (message.find ("0x00000000"), std::string::npos) << message;
    EXPECT_NE (message.find ("0x80000000"), std::string::npos) << message;
}
} // namespace

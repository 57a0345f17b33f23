// The oversampler built with its lanes forced to scalar code against the
// native build (SSE2 on x86-64, NEON on 64-bit ARM): on long seeded runs
// through every entry, each output sample and each zero-state answer must be
// the same, with flush-to-zero set as the processor runs and with denormals
// kept. The native build is checked against the framework's oversampler in the
// processor tests, so the scalar lanes match it too.
#include "OversamplerScript.h"
#include "ScopedFlushToZero.h"
#include "engine/StereoHalfBandOversampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

namespace
{
// Coefficient lists of first-order allpass sections, direct branch first.
// They need not be a real half-band design: the lanes only have to agree.
const std::vector<float> oddUp { 0.0361f, 0.2733f, 0.5922f, 0.8764f, 0.1418f, 0.4357f, 0.7439f };
const std::vector<float> oddDown { 0.0527f, 0.3981f, 0.8125f, 0.2064f, 0.6110f };
const std::vector<float> evenUp { 0.0794f, 0.4652f, 0.8817f, 0.2381f, 0.6705f, 0.9612f };
const std::vector<float> evenDown { 0.1206f, 0.6431f, 0.3544f, 0.8872f };
const std::vector<float> oneSection { 0.5123f };

// More than the 2 x 12 sections a cascade holds: the rest is cut off.
std::vector<float> overlong()
{
    std::vector<float> list;
    for (int n = 0; n < 27; ++n)
        list.push_back (0.02f + 0.035f * static_cast<float> (n));
    return list;
}

struct LanesCase
{
    const char* name;
    bool flushToZero;
    OversamplerScript script;
};

::testing::AssertionResult sameRecord (const OversamplerRecord& expected, const OversamplerRecord& actual)
{
    const auto mismatch =
        std::mismatch (expected.values.begin(), expected.values.end(), actual.values.begin(), actual.values.end());
    if (mismatch.first == expected.values.end() && mismatch.second == actual.values.end())
        return ::testing::AssertionSuccess();

    const auto index = static_cast<std::size_t> (mismatch.first - expected.values.begin());
    const auto block = std::upper_bound (expected.blockStarts.begin(), expected.blockStarts.end(), index)
                       - expected.blockStarts.begin() - 1;
    std::ostringstream message;
    message << "entry " << index << " (block " << block << ") differs";
    if (mismatch.first != expected.values.end() && mismatch.second != actual.values.end())
        message << ": bits 0x" << std::hex << *mismatch.first << " expected, got 0x" << *mismatch.second;
    else
        message << ": one record is longer";
    return ::testing::AssertionFailure() << message.str();
}

// True when some block ends with the filters of both sides holding exact
// zeros after an earlier block left them busy: the script reaches the state
// in which the processor skips the filters.
bool settlesToZeroAfterSignal (const OversamplerRecord& record)
{
    auto busy = false;
    for (std::size_t block = 1; block < record.blockStarts.size(); ++block)
    {
        const auto end = record.blockStarts[block];
        const auto bothZero = record.values[end - 2] == 1u && record.values[end - 1] == 1u;
        if (bothZero && busy)
            return true;
        busy = busy || ! bothZero;
    }
    return false;
}

TEST (StereoHalfBandOversamplerLanes, ScalarLanesGiveTheNativeBits)
{
    const LanesCase cases[] = {
        { "lone direct section last, flush to zero", true, { oddUp, oddDown, oddDown, oddUp, 256, 600, 1 } },
        { "paired sections, flush to zero", true, { evenUp, evenDown, evenDown, evenUp, 256, 600, 2 } },
        { "lone direct section last, denormals kept", false, { oddUp, evenDown, evenUp, oddDown, 256, 600, 3 } },
        { "one section, flush to zero", true, { oneSection, oneSection, evenUp, oddDown, 64, 600, 4 } },
        { "overlong lists, flush to zero", true, { overlong(), overlong(), oddUp, evenDown, 512, 300, 5 } },
    };

    for (const auto& lanesCase : cases)
    {
        SCOPED_TRACE (lanesCase.name);
        std::optional<ScopedFlushToZero> flushToZero;
        if (lanesCase.flushToZero)
            flushToZero.emplace();

        const auto native = runOversamplerScript<StereoHalfBandOversampler> (lanesCase.script);
        const auto scalar = runWithScalarLanes (lanesCase.script);
        EXPECT_TRUE (settlesToZeroAfterSignal (native));
        EXPECT_TRUE (sameRecord (native, scalar));
    }
}
} // namespace

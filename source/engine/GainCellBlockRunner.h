#pragma once

#include "FloatBits.h"
#include "GainCellModel.h"

#include <algorithm>
#include <cstdint>

// Runs the model over a block of stereo frames in place and returns the
// smallest cell gain it applied.
//
// Digital silence is cheap: a step with both inputs zero that leaves the whole
// state (both charges, the timing memory and both output smoothers) exactly as
// it was is a fixed point, since every further zero step computes the same
// values from the same state. The rest of that run of zeros then receives the
// same output without being computed. The fixed point is whatever the state
// settles at, not necessarily zero.
//
// The samples of a channel lie `stride` floats apart (1 for separate channel
// arrays, 2 for interleaved frames).
namespace GainCellBlockRunner
{
namespace detail
{
// Either sign of zero: the model gives both the same detector level, and
// at a fixed point the same output.
inline bool isSilent (float left, float right) noexcept
{
    return ((floatbits::toBits (left) | floatbits::toBits (right)) & 0x7fffffffu) == 0;
}

struct StateBits
{
    std::uint32_t fast, slow, memory, outLeft, outRight;

    explicit StateBits (const GainCellModel& model) noexcept
        : fast (floatbits::toBits (model.fastCell)),
          slow (floatbits::toBits (model.slowCell)),
          memory (floatbits::toBits (model.timingMemory)),
          outLeft (floatbits::toBits (model.outputStateLeft)),
          outRight (floatbits::toBits (model.outputStateRight))
    {}

    bool operator== (const StateBits& other) const noexcept
    {
        return fast == other.fast && slow == other.slow && memory == other.memory && outLeft == other.outLeft
               && outRight == other.outRight;
    }
};
} // namespace detail

template <int stride>
float run (GainCellModel& model, float* left, float* right, int numFrames) noexcept
{
    // Work on a local copy: stores to the audio buffers could otherwise alias
    // the model's fields and force the compiler to reload them every sample.
    auto local = model;
    auto minGain = 1.0f;
    const auto at = [] (int frame) { return static_cast<std::size_t> (frame) * stride; };

    for (int i = 0; i < numFrames;)
    {
        // The sound up to the next silent frame runs in a loop of its own, so
        // the per-sample path carries no test for silence.
        auto nextSilent = i;
        while (nextSilent < numFrames && ! detail::isSilent (left[at (nextSilent)], right[at (nextSilent)]))
            ++nextSilent;

        for (; i < nextSilent; ++i)
        {
            local.processSampleStereo (left[at (i)], right[at (i)], left[at (i)], right[at (i)]);
            minGain = std::min (local.cellGain, minGain);
        }

        if (i == numFrames)
            break;

        const detail::StateBits before (local);
        local.processSampleStereo (left[at (i)], right[at (i)], left[at (i)], right[at (i)]);
        minGain = std::min (local.cellGain, minGain);
        ++i;

        if (detail::StateBits (local) == before)
        {
            // Fixed point: the rest of this run of zeros repeats the step.
            for (; i < numFrames && detail::isSilent (left[at (i)], right[at (i)]); ++i)
            {
                left[at (i)] = local.outputStateLeft;
                right[at (i)] = local.outputStateRight;
            }
        }
    }

    model = local;
    return minGain;
}

// The model over numFrames frames of exact zeros, without reading any input.
// Outputs are written as interleaved frames only while the state still
// changes: the first `changingFrames` frames. Every later frame's output is
// the model's (outputStateLeft, outputStateRight) when this returns.
struct SilentRun
{
    float minGain;
    int changingFrames;
};

inline SilentRun runSilence (GainCellModel& model, float* frames, int numFrames) noexcept
{
    auto local = model;
    auto minGain = 1.0f;
    int i = 0;

    while (i < numFrames)
    {
        const detail::StateBits before (local);
        const auto at = 2 * static_cast<std::size_t> (i);
        local.processSampleStereo (0.0f, 0.0f, frames[at], frames[at + 1]);
        minGain = std::min (local.cellGain, minGain);
        ++i;

        if (detail::StateBits (local) == before)
            break;
    }

    model = local;
    return { minGain, i };
}
} // namespace GainCellBlockRunner

#pragma once

#include "SeededNoise.h"
#include "engine/FloatBits.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

// A long seeded run through every entry of the stereo 4x oversampler, recorded
// bit for bit, so that two builds of it can be compared: blocks of random
// length; stretches of loud noise, noise at the states' clearing bound,
// denormals, silence and steps to silence; downsampling of the upsampled
// signal, of a signal of its own or of a constant frame (repeated, so that the
// copy of the last constant run is taken too); the zero-state queries after
// each pass; and an occasional reset.
//
// The random numbers come from SeededNoise, so every machine and library runs
// the same script.
struct OversamplerScript
{
    // Allpass coefficient lists of the two stages, as StageCoefficients takes them.
    std::vector<float> hostRateUp, hostRateDown, doubleRateUp, doubleRateDown;
    int maxBlock = 256;
    int blocks = 600;
    std::uint32_t seed = 1;
};

// Every output sample's bits and each zero-state answer, in order, with the
// index at which each block's entries start.
struct OversamplerRecord
{
    std::vector<std::uint32_t> values;
    std::vector<std::size_t> blockStarts;
};

// The script through the oversampler built with its lanes forced to scalar
// code (ScalarLanesOversampler.cpp).
OversamplerRecord runWithScalarLanes (const OversamplerScript& script);

namespace oversamplerscript
{
enum class Content
{
    loud,
    nearClearingBound, // keeps the filter states around the 1e-8 below which they are cleared
    denormal,          // sign and mantissa at random, exponent zero
    nearSmallestNormal,
    silence,
    stepToSilence // loud, then silent from a random frame on
};
constexpr std::uint32_t contentCount = 6;

// What the downsampling pass of a block takes in.
enum class DownPass
{
    upsampled, // the upsampling pass's output, as the processor hands it on
    ownSignal, // a signal of its own, written into the 4x buffer
    constant   // one constant frame throughout, as a settled model hands on
};
constexpr std::uint32_t downPassCount = 3;

class Signals
{
public:
    explicit Signals (std::uint32_t seed)
        : noise (seed)
    {}

    std::uint32_t below (std::uint32_t limit)
    {
        return static_cast<std::uint32_t> (noise.nextInt (0, static_cast<int> (limit) - 1));
    }
    float uniform (float peak) { return noise.next (peak); }

    void fill (float* samples, int count, Content content)
    {
        const auto silentFrom = content == Content::stepToSilence
                                    ? static_cast<int> (below (1u + static_cast<std::uint32_t> (count)))
                                    : count;
        for (int i = 0; i < count; ++i)
            samples[i] = i >= silentFrom ? 0.0f : sample (content);
    }

private:
    float sample (Content content)
    {
        switch (content)
        {
            case Content::loud:
            case Content::stepToSilence: return uniform (1.0f);
            case Content::nearClearingBound: return uniform (3.0e-8f);
            case Content::denormal: return denormal (noise.nextBits());
            case Content::nearSmallestNormal: return uniform (4.0e-38f);
            case Content::silence: break;
        }
        return 0.0f;
    }

    // The sign from the top bit and the mantissa from the 23 below it (the
    // generator's low bits repeat after a short period).
    static float denormal (std::uint32_t bits)
    {
        return floatbits::fromBits ((bits & 0x80000000u) | ((bits >> 8) & 0x007fffffu));
    }

    SeededNoise noise;
};

inline void recordSamples (OversamplerRecord& record, const float* samples, int count)
{
    for (int i = 0; i < count; ++i)
        record.values.push_back (floatbits::toBits (samples[i]));
}

template <typename Oversampler>
void recordZeroStates (OversamplerRecord& record, const Oversampler& oversampler)
{
    record.values.push_back (oversampler.upStateIsZero() ? 1u : 0u);
    record.values.push_back (oversampler.downStateIsZero() ? 1u : 0u);
}
} // namespace oversamplerscript

// Runs the script through Oversampler, whichever build of the class that names.
template <typename Oversampler>
OversamplerRecord runOversamplerScript (const OversamplerScript& script)
{
    using namespace oversamplerscript;
    constexpr int factor = Oversampler::factor;

    Oversampler oversampler;
    oversampler.prepare ({ script.hostRateUp, script.hostRateDown }, { script.doubleRateUp, script.doubleRateDown },
                         script.maxBlock);

    Signals signals (script.seed);
    const auto maxBlock = static_cast<std::uint32_t> (script.maxBlock);
    std::vector<float> left (maxBlock), right (maxBlock), oversampled (std::size_t { factor * 2 } * maxBlock);
    const float constants[][2] = {
        { 0.0f, 0.0f }, { 0.3f, -0.2f }, { 1.0e-38f, 0.0f }, { 1.2e-38f, -1.5e-38f }, { -1.0e-9f, 2.0e-9f }
    };

    OversamplerRecord record;
    auto content = Content::loud;
    auto downPass = DownPass::upsampled;
    auto repeatBlocks = false;
    int blocksLeft = 0;
    int length = 1;
    std::uint32_t constantIndex = 0;

    for (int block = 0; block < script.blocks; ++block)
    {
        record.blockStarts.push_back (record.values.size());

        // Each stretch lasts a few blocks, so that silence lasts long enough
        // for the states to decay to exact zeros, and a stretch that repeats
        // its length and constant lets a constant run be copied.
        const auto newStretch = blocksLeft-- == 0;
        if (newStretch)
        {
            content = static_cast<Content> (signals.below (contentCount));
            downPass = static_cast<DownPass> (signals.below (downPassCount));
            repeatBlocks = signals.below (2) == 0;
            blocksLeft = static_cast<int> (signals.below (8));
        }
        if (newStretch || ! repeatBlocks)
        {
            const auto pick = signals.below (8);
            length = pick == 0 ? 1 : (pick == 1 ? script.maxBlock : 1 + static_cast<int> (signals.below (maxBlock)));
            constantIndex = signals.below (static_cast<std::uint32_t> (std::size (constants)));
        }

        if (signals.below (50) == 0)
            oversampler.reset();

        signals.fill (left.data(), length, content);
        signals.fill (right.data(), length, content);
        const auto* up = oversampler.processUp (left.data(), right.data(), length);
        recordSamples (record, up, factor * 2 * length);
        recordZeroStates (record, oversampler);

        if (downPass == DownPass::constant)
        {
            const auto& constant = constants[constantIndex];
            oversampler.processDownConstant (constant[0], constant[1], left.data(), right.data(), length);
        }
        else
        {
            if (downPass == DownPass::ownSignal)
            {
                signals.fill (oversampled.data(), factor * 2 * length, content);
                std::copy_n (oversampled.data(), factor * 2 * length, oversampler.oversampledFrames());
            }
            oversampler.processDown (left.data(), right.data(), length);
        }

        recordSamples (record, left.data(), length);
        recordSamples (record, right.data(), length);
        recordZeroStates (record, oversampler);
    }
    return record;
}

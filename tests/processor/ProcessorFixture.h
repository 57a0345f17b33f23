/*
 * Supplies the test signals and the block-by-block driving that processor tests share. The buffer
 * builders make constant or seeded noise input, and run feeds such input through processBlock in
 * host-sized pieces, so a test can compare whole outputs bit for bit. The processor has to be
 * prepared by the caller before run, and it keeps its state from one run to the next.
 */
#pragma once

#include "ExactFloat.h"
#include "ParameterAccess.h"
#include "SeededNoise.h"
#include "processor/ParamIds.h"
#include "processor/Q9RAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

// Helpers for driving the processor's audio callbacks directly.
namespace ProcessorFixture
{
using ExactFloat::sameFloatBits;
using ParameterAccess::setPlain;

// Writes channels 0 and 1 unconditionally, so numChannels must be at least 2; further channels
// stay at zero.
inline juce::AudioBuffer<float> constantBuffer (float left, float right, int numSamples, int numChannels = 2)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, numSamples);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, numSamples);
    return buffer;
}

// One generator fills the whole left channel and then the right, so the channels differ while an
// equal seed repeats both.
inline juce::AudioBuffer<float> noiseBuffer (int numSamples, float amplitude, unsigned seed)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    SeededNoise noise (seed);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, noise.next (amplitude));
    return buffer;
}

// Runs `input` through the processor in host blocks of `blockSize` and returns
// the output; `minGainDb` receives the lowest published gain reduction.
inline juce::AudioBuffer<float> run (Q9RAudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize,
                                     float* minGainDb = nullptr)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    auto lowest = 0.0f;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // The last block takes what is left: 1000 samples in blocks of 512 give 512 and 488.
        const auto length = std::min (blockSize, input.getNumSamples() - start);
        // Refers to the memory of output, so processBlock writes its result straight into the
        // returned buffer.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        processor.processBlock (block, midi);
        lowest = std::min (lowest, processor.gainReductionDb.load());
    }

    if (minGainDb != nullptr)
        *minGainDb = lowest;
    return output;
}

// The two buffers hold the same bits.
inline void expectBuffersEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    EXPECT_TRUE (ExactFloat::sameBuffers (a, b));
}
} // namespace ProcessorFixture

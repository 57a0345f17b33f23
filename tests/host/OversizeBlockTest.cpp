// A host that prepares the plug-in for one block size and then sends larger
// blocks breaks the VST3 rules and an LV2 host's promise of its maximum block
// length, but shipped hosts have done it. Through JUCE's VST3 and LV2 hosting,
// such blocks must be processed without touching memory the plug-in does not
// own, without allocating, and with the output that the same signal gives when
// sent in pieces of the prepared size.
#include "AllocationCounter.h"
#include "ExactFloat.h"
#include "Primes.h"
#include "HostedFormats.h"
#include "SeededNoise.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr int hostCalls = 3;

struct OversizeCase
{
    HostedFormat format;
    int prepared;
    int sent;
    bool oversampled;
};

std::ostream& operator<< (std::ostream& stream, const OversizeCase& c)
{
    return stream << c.format << ", prepared " << c.prepared << ", sent " << c.sent
                  << (c.oversampled ? ", 4x" : ", 1x");
}

std::unique_ptr<juce::AudioPluginInstance> prepareInstance (const OversizeCase& c)
{
    auto instance = loadIn (c.format, sampleRate, c.prepared);
    if (instance == nullptr)
        return {};

    // Threshold -24 and ratio 8, enough compression that the gain moves all the time.
    setNormalised (*instance,
                   { { "Threshold", 0.32f }, { "Ratio", 0.75f }, { "Oversampling x4", c.oversampled ? 1.0f : 0.0f } });
    instance->setPlayConfigDetails (numChannels, numChannels, sampleRate, c.prepared);
    instance->prepareToPlay (sampleRate, c.prepared);
    return instance;
}

juce::AudioBuffer<float> noise (int length)
{
    juce::AudioBuffer<float> signal (numChannels, length);
    SeededNoise source (17);
    for (int i = 0; i < length; ++i)
        for (int channel = 0; channel < numChannels; ++channel)
            signal.setSample (channel, i, source.next (0.9f));
    return signal;
}

// Runs `signal` through the instance in host calls of the given sizes, in
// place, and returns the allocations the calls made on this thread.
int process (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& signal, const std::vector<int>& calls)
{
    juce::MidiBuffer midi;
    int start = 0, allocations = 0;

    for (const auto length : calls)
    {
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), numChannels, start, length);
        allocations += AllocationCounter::allocationsDuring ([&] { instance.processBlock (block, midi); });
        start += length;
    }

    return allocations;
}

// The calls a well-behaved host makes for the same signal: each oversize call
// cut into pieces of the prepared size, the remainder last.
std::vector<int> piecesOf (const OversizeCase& c)
{
    std::vector<int> pieces;
    for (int call = 0; call < hostCalls; ++call)
        for (int done = 0; done < c.sent; done += c.prepared)
            pieces.push_back (juce::jmin (c.prepared, c.sent - done));
    return pieces;
}

class OversizeBlock : public testing::TestWithParam<OversizeCase>
{};

TEST_P (OversizeBlock, IsProcessedAsPiecesOfThePreparedSize)
{
    const auto c = GetParam();
    const auto input = noise (c.sent * hostCalls);

    auto oversize = prepareInstance (c);
    auto wellBehaved = prepareInstance (c);
    ASSERT_NE (oversize, nullptr);
    ASSERT_NE (wellBehaved, nullptr);

    auto oversizeOutput = input;
    EXPECT_EQ (process (*oversize, oversizeOutput, std::vector<int> (hostCalls, c.sent)), 0)
        << "allocations on the audio thread";

    auto expectedOutput = input;
    process (*wellBehaved, expectedOutput, piecesOf (c));

    EXPECT_TRUE (ExactFloat::sameBuffers (expectedOutput, oversizeOutput));
    EXPECT_FALSE (ExactFloat::sameBuffers (input, oversizeOutput)) << "the signal was not compressed";

    oversize->releaseResources();
    wellBehaved->releaseResources();
}

std::vector<OversizeCase> oversizeCases()
{
    std::vector<OversizeCase> cases;
    for (const auto& format : hostedFormats)
        for (const auto oversampled : { false, true })
            for (const auto prepared : { 1, 64, 256, 512 })
                for (const auto sent : { 2 * prepared, 4 * prepared, 37 * prepared, nextPrimeAbove (2 * prepared) })
                    cases.push_back ({ format, prepared, sent, oversampled });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Hosted, OversizeBlock, testing::ValuesIn (oversizeCases()),
                          [] (const testing::TestParamInfo<OversizeCase>& test) {
                              const auto& c = test.param;
                              return std::string (c.format.name) + "Prepared" + std::to_string (c.prepared) + "Sent"
                                     + std::to_string (c.sent) + (c.oversampled ? "At4x" : "At1x");
                          });
} // namespace

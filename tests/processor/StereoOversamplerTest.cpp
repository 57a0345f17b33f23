// The engine's stereo 4x oversampler against the framework's oversampler in
// the configuration whose sound it reproduces (two half-band polyphase IIR
// stages, maximum quality, no integer latency): every sample must be the same
// bits, through resets and blocks of varying length, on both passes.
#include "ProcessorFixture.h"
#include "processor/HalfBandFilterDesign.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

using ProcessorFixture::sameFloatBits;

namespace
{
// Both oversamplers are prepared for this many input samples, so no block in these tests may be
// longer.
constexpr int maxBlock = 256;

// Keeps the two oversamplers side by side so that they see the same history. Filter state carries
// over from block to block, so a pass or reset given to one and not the other would upset later
// comparisons.
struct Pair
{
    // Two channels, then the factor as a power of two: 2 means 2^2 = 4 times the rate, in two
    // stages. The last two arguments ask for maximum quality and no integer latency.
    juce::dsp::Oversampling<float> reference { 2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                               false };
    StereoHalfBandOversampler oversampler;

    Pair()
    {
        reference.initProcessing (maxBlock);
        oversampler.prepare (HalfBandFilterDesign::stageCoefficients (0), HalfBandFilterDesign::stageCoefficients (1),
                             maxBlock);
    }
};

// The first test casts a random integer from 0 to 3 to this type, so the values must stay
// contiguous from zero and that range must grow with any addition.
enum class Content
{
    loud,
    quiet, // decays the filters towards their snap-to-zero bound
    silent,
    partlySilent
};

void fill (juce::AudioBuffer<float>& buffer, Content content, SeededNoise& noise)
{
    const auto n = buffer.getNumSamples();
    // Noise fills the samples before this index and zeros the rest. A partly silent block of 100
    // has noise in samples 0 to 32; one of fewer than 3 samples is all silence, since n / 3 is 0.
    const auto silentFrom = content == Content::partlySilent ? n / 3 : (content == Content::silent ? 0 : n);
    const auto scale = content == Content::quiet ? 1.0e-7f : 1.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < n; ++i)
            buffer.setSample (channel, i, i < silentFrom ? noise.next (scale) : 0.0f);
}

TEST (StereoHalfBandOversampler, MatchesTheFrameworkOversamplerBitForBit)
{
    // Both implementations must run in the same floating-point mode, or tiny values would be
    // flushed to zero in one and kept in the other.
    juce::ScopedNoDenormals noDenormals;
    Pair pair;
    SeededNoise random (9);

    for (int block = 0; block < 400; ++block)
    {
        // Resets fall before blocks 50, 147, 244 and 341, each time on both sides, with filter
        // state left by the blocks before.
        if (block % 97 == 50)
        {
            pair.reference.reset();
            pair.oversampler.reset();
        }

        const auto length = block % 50 == 0 ? maxBlock : random.nextInt (1, maxBlock);
        juce::AudioBuffer<float> input (2, length);
        fill (input, static_cast<Content> (random.nextInt (0, 3)), random);
        // Each side gets its own copy, because the downsampling pass writes its result over the
        // input.
        juce::AudioBuffer<float> expected (input), actual (input);

        juce::dsp::AudioBlock<float> referenceBlock (expected);
        // The returned block refers to the reference's own oversampled buffer, so values written
        // to it below are what its downsampling pass reads.
        auto up = pair.reference.processSamplesUp (referenceBlock);
        // The engine's frames are interleaved, with channel c of frame i at index 2 * i + c, while
        // the reference keeps its channels apart.
        const auto* frames = pair.oversampler.processUp (actual.getReadPointer (0), actual.getReadPointer (1), length);

        ASSERT_EQ (up.getNumSamples(), static_cast<size_t> (4 * length));
        for (size_t i = 0; i < up.getNumSamples(); ++i)
            for (size_t channel = 0; channel < 2; ++channel)
                ASSERT_TRUE (sameFloatBits (up.getSample (static_cast<int> (channel), static_cast<int> (i)),
                                            frames[2 * i + channel]))
                    << "up, block " << block << " frame " << i << " channel " << channel;

        // The downsampling pass sees a signal of its own on some blocks, so it
        // is checked beyond what the upsampling pass hands it.
        auto* oversampled = pair.oversampler.oversampledFrames();
        if (block % 3 == 0 && block % 5 != 1)
            for (size_t i = 0; i < up.getNumSamples(); ++i)
                for (size_t channel = 0; channel < 2; ++channel)
                {
                    // Even blocks get noise and odd ones silence: block 12 is noise, block 3 is
                    // zeros. Both sides must get the same value, so it is drawn once and stored
                    // twice.
                    const auto value = block % 2 == 0 ? random.next (1.0f) : 0.0f;
                    up.setSample (static_cast<int> (channel), static_cast<int> (i), value);
                    oversampled[2 * i + channel] = value;
                }

        // Other blocks hand the downsampling pass one constant frame
        // throughout, as a settled model does, through its constant entry.
        const float constants[][2] = { { 0.3f, -0.2f }, { 1.0e-38f, 0.0f }, { 0.0f, 0.0f }, { -1.0e-9f, 2.0e-9f } };
        // Blocks 1, 6, 11 and so on are constant. After block 200 the following block is too, and
        // since 201 / 5 and 202 / 5 are both 40, the two share one constant and test a repeat.
        const auto constantRun = block % 5 == 1 || (block > 200 && block % 5 == 2);
        if (constantRun)
        {
            const auto& constant = constants[(block / 5) % 4];
            // The reference has no constant entry, so its whole buffer is filled. This also
            // replaces any noise written above, as on block 222.
            for (size_t i = 0; i < up.getNumSamples(); ++i)
                for (size_t channel = 0; channel < 2; ++channel)
                    up.setSample (static_cast<int> (channel), static_cast<int> (i), constant[channel]);

            pair.reference.processSamplesDown (referenceBlock);
            pair.oversampler.processDownConstant (constant[0], constant[1], actual.getWritePointer (0),
                                                  actual.getWritePointer (1), length);
        }
        else
        {
            pair.reference.processSamplesDown (referenceBlock);
            pair.oversampler.processDown (actual.getWritePointer (0), actual.getWritePointer (1), length);
        }

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                ASSERT_TRUE (sameFloatBits (expected.getSample (channel, i), actual.getSample (channel, i)))
                    << "down, block " << block << " sample " << i << " channel " << channel;
    }
}

TEST (StereoHalfBandOversampler, RepeatedConstantBlocksMatchTheFrameworkOversampler)
{
    // A settled model hands the downsampler the same constant block after
    // block: from the same start state the result is copied, not computed.
    juce::ScopedNoDenormals noDenormals;
    Pair pair;
    const float constants[][2] = { { 1.2e-38f, -1.5e-38f }, { 0.25f, 0.25f }, { 0.0f, 0.0f } };

    for (const auto& constant : constants)
    {
        for (int block = 0; block < 12; ++block)
        {
            // Ten equal blocks give the filters time to settle and repeat; the two shorter ones
            // then check that a result kept for 100 samples is not wrongly used for 37.
            const auto length = block < 10 ? 100 : 37;
            juce::AudioBuffer<float> expected (2, length), actual (2, length);
            expected.clear();
            juce::dsp::AudioBlock<float> referenceBlock (expected);
            // Upsampling silence only serves to get the reference's buffer at the right length. It
            // overwrites that buffer, so the constant has to be filled in again for each block.
            auto up = pair.reference.processSamplesUp (referenceBlock);
            for (size_t i = 0; i < up.getNumSamples(); ++i)
                for (size_t channel = 0; channel < 2; ++channel)
                    up.setSample (static_cast<int> (channel), static_cast<int> (i), constant[channel]);

            pair.reference.processSamplesDown (referenceBlock);
            pair.oversampler.processDownConstant (constant[0], constant[1], actual.getWritePointer (0),
                                                  actual.getWritePointer (1), length);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                    ASSERT_TRUE (sameFloatBits (expected.getSample (channel, i), actual.getSample (channel, i)))
                        << "constant " << constant[0] << ", block " << block << " sample " << i;
        }
    }
}

TEST (StereoHalfBandOversampler, KnowsWhenItsFiltersHoldExactZeros)
{
    juce::ScopedNoDenormals noDenormals;
    Pair pair;
    auto& oversampler = pair.oversampler;
    EXPECT_TRUE (oversampler.upStateIsZero());
    EXPECT_TRUE (oversampler.downStateIsZero());

    SeededNoise random (3);
    juce::AudioBuffer<float> buffer (2, maxBlock);
    fill (buffer, Content::loud, random);
    oversampler.processUp (buffer.getReadPointer (0), buffer.getReadPointer (1), maxBlock);
    oversampler.processDown (buffer.getWritePointer (0), buffer.getWritePointer (1), maxBlock);
    EXPECT_FALSE (oversampler.upStateIsZero());
    EXPECT_FALSE (oversampler.downStateIsZero());

    // Silence lets the states decay below the snap bound within a few blocks.
    for (int block = 0; block < 8; ++block)
    {
        // The downsampling pass has just written its decaying tail into this buffer, so it must be
        // cleared again to feed true silence.
        buffer.clear();
        oversampler.processUp (buffer.getReadPointer (0), buffer.getReadPointer (1), maxBlock);
        oversampler.processDown (buffer.getWritePointer (0), buffer.getWritePointer (1), maxBlock);
    }
    EXPECT_TRUE (oversampler.upStateIsZero());
    EXPECT_TRUE (oversampler.downStateIsZero());

    // One non-zero sample in the downsampling pass's input disturbs only it.
    oversampler.oversampledFrames()[5] = 0.25f;
    // Four output samples take 16 frames, and index 5 is the second channel of frame 2, so the
    // changed sample lies inside what this call reads.
    oversampler.processDown (buffer.getWritePointer (0), buffer.getWritePointer (1), 4);
    EXPECT_TRUE (oversampler.upStateIsZero());
    EXPECT_FALSE (oversampler.downStateIsZero());

    // The upsampling state was zero already, so only the downsampling state shows here that the
    // reset works.
    oversampler.reset();
    EXPECT_TRUE (oversampler.downStateIsZero());
}
} // namespace

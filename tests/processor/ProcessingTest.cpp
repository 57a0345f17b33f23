/*
 * Runs constant and noise signals through the processor and checks the output samples and the
 * published gain reduction. A test sets parameters, calls prepareToPlay() and sends a buffer in
 * blocks; a few leave out or repeat the prepare call on purpose. Several tests run two instances
 * that differ in one respect, such as block size or history, and require equal output, so they
 * need no stored reference signal. Instances are local to a test or a loop pass and share no
 * state.
 */
#include "ProcessorFixture.h"
#include "WorkedExamples.h"

using namespace ProcessorFixture;

namespace
{
TEST (Processing, SilencePublishesNoReductionAndLoudAudioStaysAboveTheCellFloor)
{
    Q9RAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    // Silence must publish exactly 0, not a small remainder, so no tolerance is given.
    run (processor, constantBuffer (0.0f, 0.0f, 512), 512);
    EXPECT_EQ (processor.gainReductionDb.load(), 0.0f);

    setPlain (processor, ParamIds::threshold, -40.0f);
    setPlain (processor, ParamIds::ratio, 10.0f);
    // Starts at 0, so the upper check below fails unless a real reduction was reported during the
    // second of full-scale input.
    float lowest = 0.0f;
    run (processor, constantBuffer (1.0f, 1.0f, 48000), 512, &lowest);
    EXPECT_LT (lowest, -20.0f);
    EXPECT_GE (lowest, -42.15f);
}

// Each worked example at the host rate settles to the designed output and
// gain reduction; oversampled it settles to the same within a twentieth of a dB.
TEST (Processing, WorkedExamplesAtHostRateAndOversampled)
{
    using namespace WorkedExamples;

    for (const auto& example : examples)
    {
        SCOPED_TRACE (example.name);
        // Index 0 holds the host-rate result and index 1 the oversampled one; both are kept until
        // the two can be compared after the loop.
        float settledLeft[2] {}, settledRight[2] {}, reductionDb[2] {};

        for (const bool oversampled : { false, true })
        {
            Q9RAudioProcessor processor;
            setPlain (processor, ParamIds::arMode, 0.0f);
            setPlain (processor, ParamIds::outputGain, 0.0f);
            setPlain (processor, ParamIds::ratio, example.ratio);
            setPlain (processor, ParamIds::threshold, example.threshold);
            setPlain (processor, ParamIds::oversamplingX4, oversampled ? 1.0f : 0.0f);
            processor.prepareToPlay (sampleRate, blockSize);

            const auto output = run (processor, constantBuffer (example.left, example.right, frames), blockSize);
            const auto index = oversampled ? 1 : 0;
            // The input is constant, so the last frame is the one furthest past the attack and
            // closest to the settled level.
            settledLeft[index] = output.getSample (0, frames - 1);
            settledRight[index] = output.getSample (1, frames - 1);
            reductionDb[index] = processor.gainReductionDb.load();
        }

        EXPECT_NEAR (settledLeft[0], example.expectedLeft, 5.0e-6f);
        EXPECT_NEAR (settledRight[0], example.expectedRight, 5.0e-6f);
        // Not every example states a reduction; the optional is read only when it holds one.
        if (example.reductionDb)
        {
            EXPECT_NEAR (reductionDb[0], *example.reductionDb, reductionToleranceDb);
        }

        // The oversampled run is measured against the host-rate run, not against the designed
        // values, and in dB, so the tolerance is relative to the level.
        EXPECT_NEAR (levelDifferenceDb (settledLeft[1], settledLeft[0]), 0.0f, oversampledToleranceDb) << "left, 4x";
        EXPECT_NEAR (levelDifferenceDb (settledRight[1], settledRight[0]), 0.0f, oversampledToleranceDb) << "right, 4x";
        EXPECT_NEAR (reductionDb[1], reductionDb[0], oversampledToleranceDb) << "gain reduction, 4x";
    }
}

TEST (Processing, BeforePrepareTheModelOutputsSilence)
{
    Q9RAudioProcessor processor;
    // No prepareToPlay() on purpose. The input is not zero, so a magnitude of 0 over both channels
    // cannot come from samples passed through.
    const auto output = run (processor, constantBuffer (0.5f, -0.5f, 256), 256);
    EXPECT_EQ (output.getMagnitude (0, 256), 0.0f);
}

TEST (Processing, FixedModeIgnoresAttackAndRelease)
{
    const auto input = noiseBuffer (24000, 0.8f, 7);
    juce::AudioBuffer<float> outputs[2];

    for (int variant = 0; variant < 2; ++variant)
    {
        Q9RAudioProcessor processor;
        setPlain (processor, ParamIds::arMode, 0.0f);
        // The two variants take opposite ends, attack 0 with release 10 and then attack 10 with
        // release 0. If either setting reached the fixed mode, the noise would be compressed
        // differently and the outputs would part.
        setPlain (processor, ParamIds::attack, variant == 0 ? 0.0f : 10.0f);
        setPlain (processor, ParamIds::release, variant == 0 ? 10.0f : 0.0f);
        processor.prepareToPlay (44100.0, 512);
        outputs[variant] = run (processor, input, 512);
    }

    expectBuffersEqual (outputs[0], outputs[1]);
}

// Flipping the oversampling switch resets the model and the oversampler: the
// block in which the flip is seen sounds exactly like a freshly prepared
// instance's first block in the new mode. The fixed timing mode keeps the
// attack and release steps, which follow the model's rate one block late, out
// of the comparison.
TEST (Processing, SwitchingOversamplingStartsFromAResetState)
{
    // The warm-up gives the switched instance a history that the fresh one lacks. Whatever part of
    // it survived the flip would show as a difference in the probe block, which is the same for
    // both.
    const auto warmUp = noiseBuffer (9600, 0.9f, 3);
    const auto probe = noiseBuffer (512, 0.9f, 4);

    for (const bool switchOn : { true, false })
    {
        SCOPED_TRACE (switchOn ? "switching on" : "switching off");

        Q9RAudioProcessor switched;
        setPlain (switched, ParamIds::arMode, 0.0f);
        setPlain (switched, ParamIds::oversamplingX4, switchOn ? 0.0f : 1.0f);
        switched.prepareToPlay (48000.0, 512);
        run (switched, warmUp, 512);
        setPlain (switched, ParamIds::oversamplingX4, switchOn ? 1.0f : 0.0f);
        const auto afterSwitch = run (switched, probe, 512);

        // A fresh instance also sees its mode change in its first block.
        Q9RAudioProcessor fresh;
        setPlain (fresh, ParamIds::arMode, 0.0f);
        setPlain (fresh, ParamIds::oversamplingX4, switchOn ? 0.0f : 1.0f);
        fresh.prepareToPlay (48000.0, 512);
        setPlain (fresh, ParamIds::oversamplingX4, switchOn ? 1.0f : 0.0f);
        const auto freshOutput = run (fresh, probe, 512);

        expectBuffersEqual (afterSwitch, freshOutput);
    }
}

// Hosts may hand over a block longer than announced: it is processed in
// pieces, with exactly the result of announced-size blocks.
TEST (Processing, OversizedBlocksMatchBlocksOfThePreparedSize)
{
    const auto input = noiseBuffer (4000, 0.9f, 11);

    for (const bool oversampled : { false, true })
    {
        SCOPED_TRACE (oversampled ? "4x" : "1x");
        float lowest[2] {};
        juce::AudioBuffer<float> outputs[2];

        for (int variant = 0; variant < 2; ++variant)
        {
            Q9RAudioProcessor processor;
            setPlain (processor, ParamIds::oversamplingX4, oversampled ? 1.0f : 0.0f);
            processor.prepareToPlay (48000.0, 64);
            run (processor, constantBuffer (0.0f, 0.0f, 64), 64); // the mode switch happens here
            // Both instances are prepared for 64 frames. Variant 0 gets the noise in blocks of
            // that size, variant 1 gets all 4000 frames in a single call.
            outputs[variant] = run (processor, input, variant == 0 ? 64 : 4000, &lowest[variant]);
        }

        expectBuffersEqual (outputs[0], outputs[1]);
        // The lowest reduction must agree as well as the samples, down to the bits, so the reading
        // may not depend on how the host cuts its blocks.
        EXPECT_TRUE (sameFloatBits (lowest[0], lowest[1]));
    }
}

TEST (Processing, OnlyTheFirstTwoChannelsAreProcessed)
{
    for (const bool oversampled : { false, true })
    {
        SCOPED_TRACE (oversampled ? "4x" : "1x");
        Q9RAudioProcessor processor;
        setPlain (processor, ParamIds::oversamplingX4, oversampled ? 1.0f : 0.0f);
        processor.prepareToPlay (48000.0, 256);

        auto buffer = constantBuffer (0.5f, 0.5f, 256, 4);
        // The extra channels get values of their own, unlike the 0.5 of the first two, so a copy
        // from a processed channel would show as well as a gain change.
        juce::FloatVectorOperations::fill (buffer.getWritePointer (2), 0.25f, 256);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (3), -0.25f, 256);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        // Shows that processing took place; without it, a call that did nothing would pass the
        // loop below.
        EXPECT_NE (buffer.getSample (0, 255), 0.5f);
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_EQ (buffer.getSample (2, i), 0.25f);
            ASSERT_EQ (buffer.getSample (3, i), -0.25f);
        }
    }
}

TEST (Processing, MonoBufferPassesThroughUntouched)
{
    Q9RAudioProcessor processor;
    processor.prepareToPlay (48000.0, 128);
    // Loud stereo first, so that the published reduction is below 0. With a reading of 0, the last
    // check could not tell a value left alone from one reset by the mono block.
    run (processor, constantBuffer (0.9f, 0.9f, 4800), 128);
    const auto before = processor.gainReductionDb.load();
    ASSERT_LT (before, 0.0f);

    juce::AudioBuffer<float> mono (1, 128);
    juce::FloatVectorOperations::fill (mono.getWritePointer (0), 0.3f, 128);
    juce::MidiBuffer midi;
    processor.processBlock (mono, midi);

    // The magnitude is an absolute peak and says nothing of the sign, which the single sample
    // below adds.
    EXPECT_EQ (mono.getMagnitude (0, 0, 128), 0.3f);
    EXPECT_EQ (mono.getSample (0, 64), 0.3f);
    EXPECT_EQ (processor.gainReductionDb.load(), before);
}

// A NaN or infinite sample from the host is treated as silence: the output
// stays finite and the compressor carries on as if the sample had been 0.
TEST (Processing, NonFiniteSamplesActAsSilence)
{
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };

    for (const bool oversampled : { false, true })
    {
        SCOPED_TRACE (oversampled ? "4x" : "1x");
        auto poisoned = noiseBuffer (2048, 0.7f, 5);
        auto zeroed = poisoned;
        // The buffers differ in these 30 samples only. Channel alternates with i % 2 and the kind
        // of value with i % 3, so six steps put each kind into each channel: i = 0 is NaN on the
        // left, i = 3 is NaN on the right. The last index is 100 + 29 * 37 = 1173, which leaves
        // over 800 ordinary frames to show any lasting effect.
        for (int i = 0; i < 30; ++i)
        {
            const auto channel = i % 2;
            const auto index = 100 + i * 37;
            poisoned.setSample (channel, index, poison[i % 3]);
            zeroed.setSample (channel, index, 0.0f);
        }

        juce::AudioBuffer<float> outputs[2];
        const juce::AudioBuffer<float>* inputs[] = { &poisoned, &zeroed };
        for (int variant = 0; variant < 2; ++variant)
        {
            Q9RAudioProcessor processor;
            setPlain (processor, ParamIds::oversamplingX4, oversampled ? 1.0f : 0.0f);
            processor.prepareToPlay (48000.0, 256);
            outputs[variant] = run (processor, *inputs[variant], 256);
        }

        expectBuffersEqual (outputs[0], outputs[1]);
    }
}

TEST (Processing, ReleasedProcessorStillProcessesAtHostRate)
{
    Q9RAudioProcessor processor;
    setPlain (processor, ParamIds::oversamplingX4, 1.0f);
    processor.prepareToPlay (48000.0, 256);
    run (processor, constantBuffer (0.5f, 0.5f, 256), 256);
    processor.releaseResources();

    // The input is a positive constant, so a last sample above 0 means that signal still comes
    // through after the release.
    const auto output = run (processor, constantBuffer (0.5f, 0.5f, 512), 256);
    EXPECT_TRUE (std::isfinite (output.getSample (0, 511)));
    EXPECT_GT (output.getSample (0, 511), 0.0f);

    // The same instance must also accept a new prepare call, here with another rate and a smaller
    // block.
    processor.prepareToPlay (44100.0, 64);
    const auto again = run (processor, constantBuffer (0.5f, 0.5f, 512), 64);
    EXPECT_GT (again.getSample (0, 511), 0.0f);
}
} // namespace

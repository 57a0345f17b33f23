#include "EditorTestSupport.h"
#include "SeededNoise.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Opens and closes the editor over and over on the message thread while one
// thread processes audio and another automates every parameter, as a host's
// audio thread and automation do.
TEST (EditorLifetime, OpenAndCloseWhileAudioAndAutomationRun)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    Q9RAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto parameters = processor.getParameters();
    std::atomic<bool> running { true };
    std::atomic<int> blocksProcessed { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (running.load())
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = static_cast<float> (0.8 * std::sin (phase));
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, -sample);
                phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / sampleRate;
            }

            processor.processBlock (buffer, midi);
            blocksProcessed.fetch_add (1);
        }
    });

    // The last normalised value written to each parameter; only this thread
    // touches it until it has been joined.
    std::vector<float> lastWritten (static_cast<size_t> (parameters.size()), -1.0f);

    std::thread automation ([&] {
        SeededNoise random (42);

        while (running.load())
        {
            for (int index = 0; index < parameters.size(); ++index)
            {
                const auto value = random.nextUnit();
                parameters[index]->setValueNotifyingHost (value);
                lastWritten[static_cast<size_t> (index)] = parameters[index]->getValue();
            }

            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    for (int round = 0; round < 50; ++round)
    {
        auto editor = EditorTest::openEditor (processor);
        ASSERT_NE (editor, nullptr);
        EditorTest::pumpMessages (20 + (round % 3) * 15);
        [[maybe_unused]] const auto snapshot = EditorTest::render (*editor);
        editor->timerCallback();
        editor.reset();
        EditorTest::pumpMessages ((round % 2) * 5);
    }

    running.store (false);
    automation.join();
    audio.join();
    EditorTest::pumpMessages (50);

    EXPECT_GT (blocksProcessed.load(), 0);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    // The parameters hold what automation last wrote, and the tree's plain
    // values agree with them.
    for (int index = 0; index < parameters.size(); ++index)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getValue(), lastWritten[static_cast<size_t> (index)]) << p->getParameterID();
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (p->getParameterID())->load(),
                         p->convertFrom0to1 (p->getValue()))
            << p->getParameterID();
    }

    // A fresh editor shows the values the parameters hold.
    auto editor = EditorTest::openEditor (processor);
    const EditorTest::EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());
    auto& ratio = EditorTest::parameter (processor, "ratio");
    EXPECT_NEAR (children.ratio->getValue(), ratio.convertFrom0to1 (ratio.getValue()), 1.0e-4);

    processor.releaseResources();
}
} // namespace

// The audio callback must never allocate: every global allocation the calling
// thread makes while a block is processed is counted and must be zero. Other
// threads (the framework's timers) are not counted.
#include "AllocationCounter.h"
#include "ProcessorFixture.h"

#include <vector>

using namespace ProcessorFixture;

namespace
{
int allocationsDuring (Q9RAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    return AllocationCounter::allocationsDuring ([&] { processor.processBlock (buffer, midi); });
}

TEST (Realtime, ProcessBlockNeverAllocates)
{
    Q9RAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto buffer = noiseBuffer (512, 0.8f, 1);

    EXPECT_EQ (allocationsDuring (processor, buffer), 0) << "1x";

    setPlain (processor, ParamIds::oversamplingX4, 1.0f);
    EXPECT_EQ (allocationsDuring (processor, buffer), 0) << "block that switches to 4x";
    EXPECT_EQ (allocationsDuring (processor, buffer), 0) << "4x";

    auto oversized = noiseBuffer (1500, 0.8f, 2);
    EXPECT_EQ (allocationsDuring (processor, oversized), 0) << "4x, block longer than prepared";

    setPlain (processor, ParamIds::oversamplingX4, 0.0f);
    EXPECT_EQ (allocationsDuring (processor, buffer), 0) << "block that switches back to 1x";
}

TEST (Realtime, SilenceNeverAllocates)
{
    // Silence takes shortcuts once the filters and the model have settled;
    // seconds of it at each rate reach them, and every block is counted.
    Q9RAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto partlySilent = noiseBuffer (512, 0.8f, 3);
    partlySilent.clear (256, 256);
    juce::AudioBuffer<float> silence (2, 512);

    for (const auto oversampled : { false, true })
    {
        setPlain (processor, ParamIds::oversamplingX4, oversampled ? 1.0f : 0.0f);
        auto loud = noiseBuffer (512, 0.8f, 4);
        EXPECT_EQ (allocationsDuring (processor, loud), 0);
        EXPECT_EQ (allocationsDuring (processor, partlySilent), 0);

        auto total = 0;
        for (int block = 0; block < 1000; ++block)
        {
            silence.clear();
            total += allocationsDuring (processor, silence);
        }
        EXPECT_EQ (total, 0) << (oversampled ? "4x" : "1x");
    }
}

TEST (Realtime, TheCounterSeesAllocations)
{
    std::vector<float>* probe = nullptr;
    EXPECT_GE (AllocationCounter::allocationsDuring ([&] { probe = new std::vector<float> (16); }), 1);
    delete probe;

    // An audio buffer that grows keeping its content: JUCE allocates it with malloc.
    juce::AudioBuffer<float> buffer (2, 64);
    const auto growth = AllocationCounter::allocationsDuring ([&] { buffer.setSize (2, 128, true, false, true); });
    if (AllocationCounter::countsMalloc)
    {
        EXPECT_GE (growth, 1);
    }
}
} // namespace

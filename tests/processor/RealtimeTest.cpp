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

// One processor through a sequence of blocks, each counted: switches of the
// oversampling in either direction, a block longer than prepared, and at each
// rate seconds of silence after sound, which take the shortcuts for silence
// once the filters and the model have settled.
TEST (Realtime, NoBlockAllocates)
{
    Q9RAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    const auto loud = noiseBuffer (512, 0.8f, 1);
    const auto longerThanPrepared = noiseBuffer (1500, 0.8f, 2);
    auto partlySilent = noiseBuffer (512, 0.8f, 3);
    partlySilent.clear (256, 256);
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();

    struct Step
    {
        const char* what;
        bool oversampled; // set before the step's first block
        const juce::AudioBuffer<float>& block;
        int repeats;
    };
    const Step steps[] = {
        { "1x", false, loud, 1 },
        { "block that switches to 4x", true, loud, 1 },
        { "4x", true, loud, 1 },
        { "4x, block longer than prepared", true, longerThanPrepared, 1 },
        { "block that switches back to 1x", false, loud, 1 },
        { "1x, partly silent", false, partlySilent, 1 },
        { "1x, 1000 blocks of silence", false, silence, 1000 },
        { "4x after silence", true, loud, 1 },
        { "4x, partly silent", true, partlySilent, 1 },
        { "4x, 1000 blocks of silence", true, silence, 1000 },
    };

    juce::AudioBuffer<float> buffer (2, longerThanPrepared.getNumSamples());
    for (const auto& step : steps)
    {
        setPlain (processor, ParamIds::oversamplingX4, step.oversampled ? 1.0f : 0.0f);
        auto total = 0;
        for (int repeat = 0; repeat < step.repeats; ++repeat)
        {
            buffer.makeCopyOf (step.block, true);
            total += allocationsDuring (processor, buffer);
        }
        EXPECT_EQ (total, 0) << step.what;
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

/*
 * Checks what the processor tells a host apart from its sound: accepted bus layouts, the answers
 * of a new instance, and program calls. Each test builds its own processor and queries it without
 * preparing it or processing a block. The layout cases go through a table whose names identify a
 * failing row, and the program test compares saved state before and after the calls.
 */
#include "processor/Q9RAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// Adds exactly one bus per direction. A disabled set still counts as a bus, which makes that case
// different from the layout with no buses at all.
juce::AudioProcessor::BusesLayout layoutOf (Set input, Set output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

struct LayoutCase
{
    const char* name;
    juce::AudioProcessor::BusesLayout layout;
    bool accepted;
};

TEST (ProcessorFrame, AcceptsOnlyStereoInAndOut)
{
    const LayoutCase cases[] = {
        { "stereo/stereo", layoutOf (Set::stereo(), Set::stereo()), true },
        { "mono/mono", layoutOf (Set::mono(), Set::mono()), false },
        { "stereo/mono", layoutOf (Set::stereo(), Set::mono()), false },
        { "mono/stereo", layoutOf (Set::mono(), Set::stereo()), false },
        { "5.1/5.1", layoutOf (Set::create5point1(), Set::create5point1()), false },
        { "disabled input", layoutOf (Set::disabled(), Set::stereo()), false },
        { "no buses", juce::AudioProcessor::BusesLayout {}, false },
    };

    Q9RAudioProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (c.layout), c.accepted) << c.name;

    // A refused layout must also leave the current one in place, so both channel counts are still
    // 2 afterwards.
    EXPECT_FALSE (processor.setBusesLayout (layoutOf (Set::mono(), Set::mono())));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorFrame, FreshInstanceAnswers)
{
    Q9RAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Q9R");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsMPE());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    // Before any block has run the published value is 0 dB, meaning no reduction.
    EXPECT_EQ (processor.gainReductionDb.load(), 0.0f);

    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
}

TEST (ProcessorFrame, ProgramCallsChangeNothing)
{
    Q9RAudioProcessor processor;
    juce::MemoryBlock before;
    // Taken before the calls, so that any change they make to the saved state shows up in the
    // comparison at the end.
    processor.getStateInformation (before);

    // Only 0 is a valid index with one program; -1, 1 and 7 check that indices out of range are
    // ignored too.
    for (const int index : { -1, 0, 1, 7 })
    {
        processor.setCurrentProgram (index);
        processor.changeProgramName (index, "renamed");
        EXPECT_EQ (processor.getProgramName (index), "");
    }

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // Compares size and content, so even one differing byte in the state fails.
    EXPECT_EQ (before, after);
}

} // namespace

#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using ParameterAccess::parameter;
using ParameterAccess::plainValue;
using ProcessorFixture::noiseBuffer;
using ProcessorFixture::run;

const char* const allIds[] = { ParamIds::ratio,  ParamIds::threshold,  ParamIds::attack,        ParamIds::release,
                               ParamIds::arMode, ParamIds::outputGain, ParamIds::oversamplingX4 };

constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();

struct BadValue
{
    const char* name;
    float value;
};
const BadValue badValues[] = { { "NaN", nan }, { "+inf", infinity }, { "-inf", -infinity } };

juce::String savedText (Q9RAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}

// A setting away from every default, so that a reset would show.
void setNonDefaults (Q9RAudioProcessor& processor)
{
    const std::pair<const char*, float> settings[] = {
        { ParamIds::ratio, 4.0f },   { ParamIds::threshold, -20.0f }, { ParamIds::attack, 2.5f },
        { ParamIds::release, 7.5f }, { ParamIds::arMode, 1.0f },      { ParamIds::outputGain, 3.0f },
    };
    for (const auto& [id, value] : settings)
        ProcessorFixture::setPlain (processor, id, value);
}

// A NaN is refused: the parameter, its text and the saved state keep the last
// finite value exactly. The framework already clamps normalised infinities to
// the ends of the range, which are finite. The bad value comes normalised, as
// from a VST3 host, or as a plain value the plug-in normalises itself through
// the parameter's range, as JUCE's LV2 wrapper does with an LV2 host's value.
TEST (NonFiniteParameters, NaNKeepsTheLastValueAndInfinitiesStayInRange)
{
    for (const auto asPlainValue : { false, true })
    {
        for (const auto* id : allIds)
        {
            for (const auto& bad : badValues)
            {
                SCOPED_TRACE (juce::String (id) + " " + bad.name + (asPlainValue ? " as a plain value" : ""));
                Q9RAudioProcessor processor;
                setNonDefaults (processor);
                auto& p = parameter (processor, id);
                const auto before = plainValue (processor, id);
                const auto textBefore = p.getCurrentValueAsText();

                p.setValueNotifyingHost (asPlainValue ? p.convertTo0to1 (bad.value) : bad.value);

                const auto after = plainValue (processor, id);
                ASSERT_TRUE (std::isfinite (after));
                ASSERT_TRUE (std::isfinite (p.getValue()));
                EXPECT_GE (after, p.getNormalisableRange().start);
                EXPECT_LE (after, p.getNormalisableRange().end);

                if (std::isnan (bad.value))
                {
                    EXPECT_TRUE (ProcessorFixture::sameFloatBits (before, after));
                    EXPECT_EQ (p.getCurrentValueAsText(), textBefore);
                }

                const auto text = savedText (processor).toLowerCase();
                EXPECT_FALSE (text.contains ("nan") || text.contains ("inf")) << text;
            }
        }
    }
}

TEST (NonFiniteParameters, NeverSetParameterKeepsItsDefault)
{
    Q9RAudioProcessor processor;
    for (const auto* id : allIds)
    {
        auto& p = parameter (processor, id);
        const auto defaultValue = plainValue (processor, id);
        p.setValueNotifyingHost (nan);
        EXPECT_EQ (plainValue (processor, id), defaultValue) << id;
        EXPECT_EQ (p.getValue(), p.getDefaultValue()) << id;
    }
}

// Putting the last value back goes through normalised form and back: every
// point of every parameter's grid must survive that trip bit for bit.
TEST (NonFiniteParameters, EveryGridValueIsKeptExactly)
{
    Q9RAudioProcessor processor;
    for (const auto* id : allIds)
    {
        auto& p = parameter (processor, id);
        const auto range = p.getNormalisableRange();
        const auto steps = juce::roundToInt ((range.end - range.start) / range.interval);

        for (int step = 0; step <= steps; ++step)
        {
            p.setValueNotifyingHost (p.convertTo0to1 (range.start + range.interval * (float) step));
            const auto kept = plainValue (processor, id);
            const auto keptNormalised = p.getValue();
            p.setValueNotifyingHost (nan);
            ASSERT_TRUE (ProcessorFixture::sameFloatBits (kept, plainValue (processor, id))) << id << " step " << step;
            ASSERT_TRUE (ProcessorFixture::sameFloatBits (keptNormalised, p.getValue())) << id << " step " << step;
        }
    }
}

// Text that reads as no finite number leaves the value alone; numbers keep
// the framework's reading.
TEST (NonFiniteParameters, TextThatIsNotAFiniteNumberChangesNothing)
{
    Q9RAudioProcessor processor;
    setNonDefaults (processor);
    const char* ids[] = { ParamIds::ratio, ParamIds::threshold, ParamIds::attack, ParamIds::release,
                          ParamIds::outputGain };

    for (const auto* id : ids)
    {
        auto& p = parameter (processor, id);
        for (const auto* text : { "nan", "NaN", "inf", "-inf", "1e999", "-1e999" })
            EXPECT_EQ (p.getValueForText (text), p.getValue()) << id << " " << text;

        EXPECT_EQ (p.getValueForText ("3.217"), p.convertTo0to1 (3.217f)) << id;
        EXPECT_EQ (p.getValueForText ("abc"), p.convertTo0to1 (0.0f)) << id;
    }
}

// The same bad value sent while audio runs: the output stays finite, and once
// a valid value follows, the output is that of an instance that never saw the
// bad one. For the infinities, which the framework clamps to the range's end,
// that other instance gets the range's end instead for the same blocks.
TEST (NonFiniteParameters, OutputStaysFiniteAndRecovers)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    const auto input = noiseBuffer (blockSize * 24, 0.8f, 7);
    const auto piece = [&input] (int firstBlock, int numBlocks) {
        juce::AudioBuffer<float> part (2, numBlocks * blockSize);
        for (int channel = 0; channel < 2; ++channel)
            part.copyFrom (channel, 0, input, channel, firstBlock * blockSize, numBlocks * blockSize);
        return part;
    };

    for (const auto* id : allIds)
    {
        for (const auto& bad : badValues)
        {
            for (const bool beforeProcessing : { true, false })
            {
                SCOPED_TRACE (juce::String (id) + " " + bad.name + (beforeProcessing ? " before" : " during"));

                Q9RAudioProcessor hit, reference;
                for (auto* processor : { &hit, &reference })
                {
                    setNonDefaults (*processor);
                    processor->prepareToPlay (sampleRate, blockSize);
                }

                auto& p = parameter (hit, id);
                const auto validValue = p.getNormalisableRange().convertFrom0to1 (0.3f);

                if (! beforeProcessing)
                {
                    run (hit, piece (0, 8), blockSize);
                    run (reference, piece (0, 8), blockSize);
                }

                p.setValueNotifyingHost (bad.value);
                if (! std::isnan (bad.value))
                    parameter (reference, id).setValueNotifyingHost (p.getValue());

                const auto during = run (hit, piece (8, 8), blockSize);
                EXPECT_TRUE (allFinite (during));
                ProcessorFixture::expectBuffersEqual (during, run (reference, piece (8, 8), blockSize));

                ProcessorFixture::setPlain (hit, id, validValue);
                ProcessorFixture::setPlain (reference, id, validValue);
                ProcessorFixture::expectBuffersEqual (run (hit, piece (16, 8), blockSize),
                                                      run (reference, piece (16, 8), blockSize));
            }
        }
    }
}
} // namespace

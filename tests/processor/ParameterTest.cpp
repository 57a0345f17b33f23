/*
 * Checks the processor's parameters through JUCE's parameter interface, without processing any
 * audio. One test walks the host's list against a table of expected entries. The others send
 * normalised values or text and read back the plain value, or ask for the text that belongs to a
 * normalised value. Each test builds its own processor, so no setting carries over between tests.
 */
#include "ParameterAccess.h"
#include "ParameterTable.h"
#include "processor/ParamIds.h"
#include "processor/Q9RAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
using ParameterAccess::parameter;
using ParameterAccess::plainValue;

// Every parameter, in the order hosts list them, with its identifier, name,
// range, default and default text.
TEST (Parameters, InHostOrderWithRangesDefaultsAndTexts)
{
    Q9RAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), ParameterTable::count);

    for (int index = 0; index < ParameterTable::count; ++index)
    {
        const auto& c = ParameterTable::inHostOrder[index];
        SCOPED_TRACE (juce::String ("index ") + juce::String (index) + ", " + c.id);

        // The cast gives null for a parameter that has no range, and the assertion below then ends
        // the test before the pointer is used.
        auto* listed = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (listed, nullptr);
        EXPECT_EQ (listed->getParameterID(), c.id);
        EXPECT_EQ (listed->getName (100), c.name);

        // Looked up by identifier this time; the identifier check above ties it to the listed
        // position.
        auto& p = parameter (processor, c.id);
        const auto range = p.getNormalisableRange();
        EXPECT_EQ (range.start, c.minimum);
        EXPECT_EQ (range.end, c.maximum);
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_NEAR (p.getDefaultValue(), c.normalisedDefault, 1.0e-6f);
        EXPECT_EQ (plainValue (processor, c.id), c.defaultValue);
        EXPECT_EQ (p.getCurrentValueAsText(), c.defaultText);
        EXPECT_EQ (p.getLabel(), "");
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_FALSE (p.isMetaParameter());
        EXPECT_EQ (p.getVersionHint(), 0);
    }
}

TEST (Parameters, FloatsAreSteppedOnAHundredthGrid)
{
    Q9RAudioProcessor processor;
    auto& ratio = parameter (processor, ParamIds::ratio);

    // The ratio runs from 2 to 10, so the middle is 2 + 8 * 0.5 = 6, already a grid point.
    ratio.setValueNotifyingHost (0.5f);
    EXPECT_FLOAT_EQ (plainValue (processor, ParamIds::ratio), 6.0f);

    // 2 + 8 * 0.123456 = 2.987648, which lies between grid points.
    ratio.setValueNotifyingHost (0.123456f);
    EXPECT_NEAR (plainValue (processor, ParamIds::ratio), 2.99f, 1.0e-5f);
    EXPECT_EQ (ratio.getCurrentValueAsText(), "2.99");
}

struct TextCase
{
    const char* id;
    const char* text;
    float expectedPlain;
};

// Text becomes a normalised value first and is then set, so the expected value is what remains
// after both steps. "abc" reads as 0: the ratio lifts that to its minimum of 2, while the
// threshold can hold 0 itself. Numbers outside the range stop at its nearer end, 50 at 10 and -30
// at -24.
TEST (Parameters, TextInputSnapsAndClamps)
{
    const TextCase cases[] = {
        { ParamIds::ratio, "4.567", 4.57f },
        { ParamIds::ratio, "abc", 2.0f },
        { ParamIds::ratio, "50", 10.0f },
        { ParamIds::threshold, "abc", 0.0f },
        { ParamIds::threshold, "-12.344", -12.34f },
        { ParamIds::outputGain, "-30", -24.0f },
        { ParamIds::arMode, "Fixed", 0.0f },
        { ParamIds::arMode, "Fixed/Manual", 1.0f },
        { ParamIds::oversamplingX4, "YeS", 1.0f },
        { ParamIds::oversamplingX4, "0", 0.0f },
        { ParamIds::oversamplingX4, "on", 1.0f },
        { ParamIds::oversamplingX4, "false", 0.0f },
    };

    for (const auto& c : cases)
    {
        // A new instance for each case, so that no value left by an earlier text can satisfy a
        // later one.
        Q9RAudioProcessor processor;
        auto& p = parameter (processor, c.id);
        p.setValueNotifyingHost (p.getValueForText (c.text));
        EXPECT_NEAR (plainValue (processor, c.id), c.expectedPlain, 1.0e-4f) << c.id << " <- " << c.text;
    }
}

TEST (Parameters, ChoiceAndSwitchTexts)
{
    Q9RAudioProcessor processor;
    auto& arMode = parameter (processor, ParamIds::arMode);
    auto& oversampling = parameter (processor, ParamIds::oversamplingX4);

    // Three choices are spread evenly over 0 to 1, so the middle one sits at 0.5.
    EXPECT_EQ (arMode.getText (0.0f, 100), "Fixed");
    EXPECT_EQ (arMode.getText (0.5f, 100), "Fixed/Manual");
    EXPECT_EQ (arMode.getText (1.0f, 100), "Manual");
    EXPECT_EQ (oversampling.getText (1.0f, 100), "On");
    EXPECT_EQ (oversampling.getText (0.0f, 100), "Off");
}
} // namespace

#include "ParameterAccess.h"
#include "processor/ParamIds.h"
#include "processor/Q9RAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
using ParameterAccess::parameter;
using ParameterAccess::plainValue;

struct ParameterCase
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue, normalisedDefault;
    const char* defaultText;
};

TEST (Parameters, RangesDefaultsAndTexts)
{
    const ParameterCase cases[] = {
        { ParamIds::ratio, "Ratio", 2.0f, 10.0f, 6.0f, 0.5f, "6.00" },
        { ParamIds::threshold, "Threshold", -40.0f, 10.0f, 0.0f, 0.8f, "0.00" },
        { ParamIds::attack, "Attack", 0.0f, 10.0f, 5.0f, 0.5f, "5.00" },
        { ParamIds::release, "Release", 0.0f, 10.0f, 5.0f, 0.5f, "5.00" },
        { ParamIds::arMode, "A/R Select", 0.0f, 2.0f, 2.0f, 1.0f, "Manual" },
        { ParamIds::outputGain, "Output Gain", -24.0f, 24.0f, 0.0f, 0.5f, "0.00" },
        { ParamIds::oversamplingX4, "Oversampling x4", 0.0f, 1.0f, 0.0f, 0.0f, "Off" },
    };

    Q9RAudioProcessor processor;
    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        const auto range = p.getNormalisableRange();
        EXPECT_EQ (p.getName (100), c.name) << c.id;
        EXPECT_EQ (range.start, c.minimum) << c.id;
        EXPECT_EQ (range.end, c.maximum) << c.id;
        EXPECT_EQ (range.skew, 1.0f) << c.id;
        EXPECT_NEAR (p.getDefaultValue(), c.normalisedDefault, 1.0e-6f) << c.id;
        EXPECT_EQ (plainValue (processor, c.id), c.defaultValue) << c.id;
        EXPECT_EQ (p.getCurrentValueAsText(), c.defaultText) << c.id;
        EXPECT_EQ (p.getLabel(), "") << c.id;
        EXPECT_TRUE (p.isAutomatable()) << c.id;
        EXPECT_FALSE (p.isMetaParameter()) << c.id;
        EXPECT_EQ (p.getVersionHint(), 0) << c.id;
    }
}

TEST (Parameters, FloatsAreSteppedOnAHundredthGrid)
{
    Q9RAudioProcessor processor;
    auto& ratio = parameter (processor, ParamIds::ratio);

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

    EXPECT_EQ (arMode.getText (0.0f, 100), "Fixed");
    EXPECT_EQ (arMode.getText (0.5f, 100), "Fixed/Manual");
    EXPECT_EQ (arMode.getText (1.0f, 100), "Manual");
    EXPECT_EQ (oversampling.getText (1.0f, 100), "On");
    EXPECT_EQ (oversampling.getText (0.0f, 100), "Off");
}
} // namespace

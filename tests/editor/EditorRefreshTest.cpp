/*
 * Checks what the editor's periodic tick does: it carries the processor's gain reduction to the
 * readout and the meter, and matches the switch colours to the switch state. Some tests call
 * timerCallback() themselves to get exactly one tick at a known moment, while the other pumps
 * messages and lets the running timers do the work.
 */
#include "EditorTestSupport.h"

#include "processor/ParamIds.h"

#include <gtest/gtest.h>

namespace
{
using EditorTest::EditorChildren;

TEST (EditorRefresh, ReadoutShowsTheTrueValueAndTheMeterTargetIsLimited)
{
    struct Case
    {
        float gainReductionDb;
        const char* text;
        float meterTarget;
    };

    // The text keeps the true value to two decimals, while the meter target is held within -20 to
    // 0: -27.5 reads "-27.50" but aims at -20, and 0.5 aims at 0. A tiny negative value keeps its
    // sign, so -0.001 reads "-0.00".
    const Case cases[] = {
        { 0.0f, "GR: 0.00 dB", 0.0f },       { -3.456f, "GR: -3.46 dB", -3.456f }, { -20.0f, "GR: -20.00 dB", -20.0f },
        { -27.5f, "GR: -27.50 dB", -20.0f }, { -0.001f, "GR: -0.00 dB", -0.001f }, { -42.14f, "GR: -42.14 dB", -20.0f },
        { 0.5f, "GR: 0.50 dB", 0.0f },
    };

    Q9RAudioProcessor processor;
    auto editor = EditorTest::openEditor (processor);
    const EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());

    // Until the first tick the readout keeps its initial one-decimal text.
    EXPECT_EQ (children.grValueLabel->getText(), "GR: 0.0 dB");

    for (const auto& c : cases)
    {
        processor.gainReductionDb.store (c.gainReductionDb);
        editor->timerCallback();
        EXPECT_EQ (children.grValueLabel->getText(), c.text) << c.gainReductionDb;
        EXPECT_FLOAT_EQ (children.grMeter->getTargetDb(), c.meterTarget) << c.gainReductionDb;
    }
}

TEST (EditorRefresh, TheRunningTimerCarriesTheValueToTheMeterNeedleOffAndOnScreen)
{
    Q9RAudioProcessor processor;
    auto editor = EditorTest::openEditor (processor);
    const EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());

    // -7.25 and -2.5 have exact float forms and two-decimal texts without rounding, so both text
    // and needle can be compared exactly.
    processor.gainReductionDb.store (-7.25f);
    EXPECT_TRUE (EditorTest::pumpUntil ([&] { return children.grValueLabel->getText() == "GR: -7.25 dB"; }));
    // The needle moves on the meter's own timer and settles exactly on the target.
    EXPECT_TRUE (
        EditorTest::pumpUntil ([&] { return juce::exactlyEqual (children.grMeter->getDisplayedDb(), -7.25f); }));

    // On screen the ticks keep coming.
    EditorTest::showOnScreen (*editor);
    processor.gainReductionDb.store (-2.5f);
    EXPECT_TRUE (EditorTest::pumpUntil ([&] { return children.grValueLabel->getText() == "GR: -2.50 dB"; }));
    EXPECT_TRUE (
        EditorTest::pumpUntil ([&] { return juce::exactlyEqual (children.grMeter->getDisplayedDb(), -2.5f); }));
}

TEST (EditorRefresh, EachTickRestoresTheSwitchColoursForItsState)
{
    Q9RAudioProcessor processor;
    auto editor = EditorTest::openEditor (processor);
    const EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());

    auto& button = *children.oversamplingButton;

    // A state change that bypasses the click handler is picked up by the tick.
    button.setToggleState (true, juce::dontSendNotification);
    // The colours are still those of the off state, which shows that the tick below, and not the
    // state change, updates them.
    EXPECT_EQ (button.findColour (juce::ToggleButton::textColourId), EditorTest::switchColours (false).text);
    editor->timerCallback();
    EditorTest::expectSwitchLooks (button, true);

    button.setToggleState (false, juce::dontSendNotification);
    editor->timerCallback();
    EditorTest::expectSwitchLooks (button, false);
}
} // namespace

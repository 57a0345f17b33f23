/*
 * Checks that the knobs, the A/R selector and the oversampling switch stay in step with the
 * processor's parameters in both directions, refuse non-finite input and survive closing and
 * reopening the editor. Each test opens an editor on its own processor and asserts
 * children.complete() before it dereferences the child pointers. It then drives one side and reads
 * the other. Changes made on the message thread are read back at once, while posted clicks and
 * changes from automateFromAnotherThread arrive only when pumpUntil runs the message loop. The
 * processor is declared before the editor so that it is destroyed after it.
 */
#include "EditorTestSupport.h"

#include "processor/ParamIds.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
using EditorTest::EditorChildren;
using EditorTest::expectSwitchLooks;
using EditorTest::parameter;

// The five knobs with the parameters they are bound to.
std::array<std::pair<juce::Slider*, const char*>, 5> knobsWithIds (const EditorChildren& children)
{
    // The slider pointers belong to the editor, so the array is usable only while that editor is
    // open.
    return { { { children.ratio, ParamIds::ratio },
               { children.threshold, ParamIds::threshold },
               { children.attack, ParamIds::attack },
               { children.release, ParamIds::release },
               { children.outputGain, ParamIds::outputGain } } };
}

// Sets a parameter the way host automation does: from a thread that is not
// the message thread, so the change reaches the controls asynchronously.
void automateFromAnotherThread (juce::RangedAudioParameter& p, float normalisedValue)
{
    // Joining at once keeps the captured reference valid and means the parameter already holds the
    // new value on return. Only the update of the control is still waiting in the message loop, so
    // callers have to pump before they look at it.
    std::thread automation ([&p, normalisedValue] { p.setValueNotifyingHost (normalisedValue); });
    automation.join();
}

TEST (EditorControls, DefaultsShowManualAndTheSwitchOff)
{
    Q9RAudioProcessor processor;
    auto editor = EditorTest::openEditor (processor);
    const EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());

    auto& box = *children.arModeBox;
    // Item ids start at 1 because JUCE uses 0 for "nothing selected". The count is asserted first,
    // since the loop below looks up three items by index.
    ASSERT_EQ (box.getNumItems(), 3);
    const std::pair<int, const char*> items[] = { { 1, "Fixed" }, { 2, "Fixed/Manual" }, { 3, "Manual" } };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (box.getItemId (i), items[i].first);
        EXPECT_EQ (box.getItemText (i), items[i].second);
    }

    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_EQ (box.getText(), "Manual");
    EXPECT_EQ (box.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff0f151d));
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), Palette::panelText());
    EXPECT_EQ (box.findColour (juce::ComboBox::outlineColourId), juce::Colour (0xff7a848e));

    expectSwitchLooks (*children.oversamplingButton, false);
}

TEST (EditorControls, KnobsTakeRangeAndDefaultFromTheirParameters)
{
    Q9RAudioProcessor processor;
    auto editor = EditorTest::openEditor (processor);
    const EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());

    // The expected limits are read from each parameter instead of being written out here, so
    // changing a parameter's range needs no change in this loop.
    for (const auto& [knob, id] : knobsWithIds (children))
    {
        auto& p = parameter (processor, id);
        const auto range = p.getNormalisableRange();
        // getDefaultValue() is normalised to 0..1, while the knob works in plain units, so the
        // default has to be converted before the two can be compared.
        const auto defaultValue = static_cast<double> (p.convertFrom0to1 (p.getDefaultValue()));

        EXPECT_DOUBLE_EQ (knob->getMinimum(), range.start) << id;
        EXPECT_DOUBLE_EQ (knob->getMaximum(), range.end) << id;
        EXPECT_DOUBLE_EQ (knob->getValue(), defaultValue) << id;
        EXPECT_TRUE (knob->isDoubleClickReturnEnabled()) << id;
        EXPECT_DOUBLE_EQ (knob->getDoubleClickReturnValue(), defaultValue) << id;

        // Moving the knob moves the parameter, and automation moves the knob.
        knob->setValue (range.convertFrom0to1 (0.25f), juce::sendNotificationSync);
        // The value goes from 0.25 to plain units for the knob and back to 0..1 for the parameter,
        // so the comparison allows for float rounding.
        EXPECT_NEAR (p.getValue(), 0.25f, 1.0e-6f) << id;
        // On the message thread the attachment updates the knob within this call, which is why the
        // next check needs no pumping.
        p.setValueNotifyingHost (0.75f);
        EXPECT_NEAR (knob->getValue(), range.convertFrom0to1 (0.75f), 1.0e-4) << id;
    }

    // Typing into a value box goes through the parameter's text conversion.
    auto& threshold = parameter (processor, ParamIds::threshold);
    // getValueFromText() only converts the text. The synchronous setValue() is what carries the
    // result on to the parameter.
    children.threshold->setValue (children.threshold->getValueFromText ("-12.5"), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (threshold.convertFrom0to1 (threshold.getValue()), -12.5f);
}

juce::Label* valueBoxOf (juce::Slider& knob)
{
    // JUCE's Slider keeps its value box as a child Label, so the first Label found is the box. The
    // slider owns it, and a knob without a text box gives nullptr, which the caller asserts
    // against.
    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// Typing text that reads as no finite number into a value box, or a host
// sending a NaN, leaves the parameter, the knob and its text as they were;
// numbers typed afterwards still take.
TEST (EditorControls, ValueBoxesRefuseNonFiniteNumbers)
{
    Q9RAudioProcessor processor;
    auto editor = EditorTest::openEditor (processor);
    const EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());

    for (const auto& [knob, id] : knobsWithIds (children))
    {
        auto& p = parameter (processor, id);
        auto* box = valueBoxOf (*knob);
        ASSERT_NE (box, nullptr) << id;

        knob->setValue (p.getNormalisableRange().convertFrom0to1 (0.3f), juce::sendNotificationSync);
        // The reference value and text are read back after the knob has moved, not taken from 0.3,
        // so any rounding on the way is already in them and the checks below can ask for exact
        // equality.
        const auto value = p.getValue();
        const auto text = box->getText();

        for (const auto* typed : { "nan", "inf", "-inf", "1e999" })
        {
            // A synchronous setText() notifies the slider as a finished edit in the box would.
            // "1e999" is too large for a double, so it covers a number that overflows to infinity
            // as well as the spelled-out forms.
            box->setText (typed, juce::sendNotificationSync);
            EXPECT_EQ (p.getValue(), value) << id << " " << typed;
            EXPECT_EQ (box->getText(), text) << id << " " << typed;
        }

        p.setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        // NaN compares unequal to everything, itself included, so this equality also fails if the
        // NaN was stored.
        EXPECT_EQ (p.getValue(), value) << id;
        EXPECT_TRUE (std::isfinite (knob->getValue())) << id;
        EXPECT_EQ (box->getText(), text) << id;

        // One input serves all five knobs, so 3 has to lie within every parameter's range. A
        // clamped value would show a different text from the "3.00" expected below.
        box->setText ("3", juce::sendNotificationSync);
        EXPECT_EQ (p.getValue(), p.convertTo0to1 (3.0f)) << id;
        EXPECT_EQ (box->getText(), "3.00") << id;
    }
}

TEST (EditorControls, SelectorAndArModeFollowEachOther)
{
    Q9RAudioProcessor processor;
    auto editor = EditorTest::openEditor (processor);
    const EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());

    auto& box = *children.arModeBox;
    auto& arMode = parameter (processor, ParamIds::arMode);

    const std::pair<int, const char*> choices[] = { { 1, "Fixed" }, { 2, "Fixed/Manual" }, { 3, "Manual" } };

    // From the selector to the parameter: item index i means choice i. The
    // selector starts at "Manual", so every step is a change.
    for (const auto& [id, text] : choices)
    {
        box.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (arMode.getCurrentValueAsText(), text);
        // The raw value is the plain choice index, not a normalised one: id 1 gives 0.0 and id 3
        // gives 2.0.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParamIds::arMode)->load(),
                         static_cast<float> (id - 1));
    }

    // From host automation to the selector, delivered through the message loop.
    for (const auto& [id, text] : choices)
    {
        // The loop above ends on "Manual", so the first automated choice, "Fixed", is again a real
        // change. Otherwise the wait could succeed before anything had been delivered.
        automateFromAnotherThread (arMode, arMode.convertTo0to1 (static_cast<float> (id - 1)));
        // The init-capture copies id because a structured binding cannot be captured directly
        // before C++20.
        EXPECT_TRUE (EditorTest::pumpUntil ([&box, id = id] { return box.getSelectedId() == id; })) << text;
        EXPECT_EQ (box.getText(), text);
    }
}

TEST (EditorControls, SwitchAndOversamplingFollowEachOtherWithMatchingColours)
{
    Q9RAudioProcessor processor;
    auto editor = EditorTest::openEditor (processor);
    const EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());

    auto& button = *children.oversamplingButton;
    auto& oversampling = parameter (processor, ParamIds::oversamplingX4);

    // Clicks: the switch posts its click to the message loop.
    for (const auto expected : { true, false })
    {
        button.triggerClick();
        ASSERT_TRUE (EditorTest::pumpUntil ([&] { return button.getToggleState() == expected; }));
        // The parameter is read without further pumping, so it must have followed by the time the
        // toggle state is seen to change. Values from 0.5 up count as on.
        EXPECT_EQ (oversampling.getValue() >= 0.5f, expected);
        expectSwitchLooks (button, expected);
    }

    // Automation from another thread: tick and colours change as soon as the
    // attachment delivers the change, without waiting for the editor's timer.
    for (const auto expected : { true, false })
    {
        automateFromAnotherThread (oversampling, expected ? 1.0f : 0.0f);
        ASSERT_TRUE (EditorTest::pumpUntil ([&] { return button.getToggleState() == expected; }));
        expectSwitchLooks (button, expected);
    }
}

TEST (EditorControls, OpeningWithOversamplingOnShowsTheOnLook)
{
    Q9RAudioProcessor processor;
    // The parameter is set before an editor exists, so the on look has to come from the state
    // found at opening and not from a click.
    parameter (processor, ParamIds::oversamplingX4).setValueNotifyingHost (1.0f);

    auto editor = EditorTest::openEditor (processor);
    const EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());
    expectSwitchLooks (*children.oversamplingButton, true);
}

TEST (EditorControls, ClosingKeepsTheParametersAndReopeningShowsThem)
{
    Q9RAudioProcessor processor;
    {
        // This block destroys the first editor before the parameters are read, so the checks after
        // it see what the processor kept by itself.
        auto editor = EditorTest::openEditor (processor);
        const EditorChildren children (*editor);
        ASSERT_TRUE (children.complete());
        children.ratio->setValue (8.5, juce::sendNotificationSync);
        children.arModeBox->setSelectedId (1, juce::sendNotificationSync);
        children.oversamplingButton->setToggleState (true, juce::sendNotificationSync);
    }

    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParamIds::ratio)->load(), 8.5f);
    // Item id 1 is choice index 0, hence 0.0 here and "Fixed" in the reopened editor.
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParamIds::arMode)->load(), 0.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParamIds::oversamplingX4)->load(), 1.0f);

    auto editor = EditorTest::openEditor (processor);
    const EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());
    EXPECT_DOUBLE_EQ (children.ratio->getValue(), 8.5);
    EXPECT_EQ (children.arModeBox->getText(), "Fixed");
    expectSwitchLooks (*children.oversamplingButton, true);
}
} // namespace

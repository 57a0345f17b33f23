/*
 * Pins down the editor's fixed look: its size, the stacking order and texts of its children, the
 * knob style, and the exact bounds of the children at two window sizes. Both tests find the
 * children through EditorChildren and assert that it is complete before using its pointers. The
 * expected values are literal, so a deliberate layout change has to be entered here too.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
using EditorTest::EditorChildren;

TEST (EditorLayout, OpensAtAFixedSizeWithItsChildrenInOrder)
{
    Q9RAudioProcessor processor;
    auto editor = EditorTest::openEditor (processor);
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getWidth(), 760);
    EXPECT_EQ (editor->getHeight(), 430);
    EXPECT_FALSE (editor->isResizable());

    const EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());

    // The z-order, lowest first.
    const juce::StringArray expectedOrder { "ratio",          "threshold",       "attack",         "release",
                                            "outputGain",     "ratioLabel",      "thresholdLabel", "attackLabel",
                                            "releaseLabel",   "outputGainLabel", "arModeLabel",    "arMode",
                                            "oversamplingX4", "grMeter",         "grTitleLabel",   "grValueLabel" };
    juce::StringArray order;

    // getChildren() runs from the back of the z-order to the front, so comparing the collected ids
    // checks the stacking as well as the presence of each child. An extra child or one without its
    // id also breaks the match.
    for (auto* child : editor->getChildren())
    {
        order.add (child->getComponentID());
        EXPECT_TRUE (child->isVisible());
    }

    EXPECT_EQ (order, expectedOrder);

    const std::pair<juce::Label*, const char*> texts[] = {
        { children.ratioLabel, "Ratio" },
        { children.thresholdLabel, "Threshold" },
        { children.attackLabel, "Attack" },
        { children.releaseLabel, "Release" },
        { children.outputGainLabel, "Output Gain" },
        { children.arModeLabel, "A/R Select" },
        { children.grTitleLabel, "Gain Reduction" },
        { children.grValueLabel, "GR: 0.0 dB" },
    };

    for (const auto& [label, text] : texts)
    {
        // No messages are pumped in this test before the texts are read, so the gain reduction
        // label is expected to show its initial one-decimal text, not the two-decimal text a timer
        // tick writes.
        EXPECT_EQ (label->getText(), text);
        EXPECT_FALSE (label->isEditable());
    }

    EXPECT_EQ (children.oversamplingButton->getButtonText(), "Oversampling x4");

    for (auto* knob : { children.ratio, children.threshold, children.attack, children.release, children.outputGain })
    {
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (knob->isTextBoxEditable());
        EXPECT_EQ (knob->getTextBoxWidth(), 76);
        EXPECT_EQ (knob->getTextBoxHeight(), 20);
        // getLookAndFeel() falls back to the parent's or the default one when a component has none
        // of its own, so the cast succeeds only if the knob look really reaches this knob.
        EXPECT_NE (dynamic_cast<Q9RAudioProcessorEditor::Q9RKnobLookAndFeel*> (&knob->getLookAndFeel()), nullptr);
    }

    // Only the knobs use the knob look and feel.
    for (juce::Component* other :
         { static_cast<juce::Component*> (editor.get()), static_cast<juce::Component*> (children.arModeBox),
           static_cast<juce::Component*> (children.oversamplingButton),
           static_cast<juce::Component*> (children.ratioLabel) })
        EXPECT_EQ (dynamic_cast<Q9RAudioProcessorEditor::Q9RKnobLookAndFeel*> (&other->getLookAndFeel()), nullptr);
}

struct BoundsCase
{
    // Must be a key of the byName map in the test below. These keys differ from the component ids:
    // the slider with id "ratio" is "ratioSlider" here.
    const char* child;
    juce::Rectangle<int> atFullSize;  // 760 x 430
    juce::Rectangle<int> atSmallSize; // 400 x 300
};

TEST (EditorLayout, ChildBoundsAtTwoSizes)
{
    using R = juce::Rectangle<int>;
    // The numbers fit columns 16 px apart between margins of 26 px. At 760 wide, 708 px remain:
    // three columns get (708 - 32) / 3 = 225 and four get (708 - 48) / 4 = 165. At 400 wide, 348
    // px remain, giving 105 and 75. At the small size the upper row ends at 274, which leaves the
    // switch 274 - 268 = 6 px of its 24, and the lower row has no height left at all. Those
    // flattened bounds are expected results, not placeholders.
    const BoundsCase cases[] = {
        { "ratioLabel", R (26, 100, 225, 24), R (26, 100, 105, 24) },
        { "ratioSlider", R (26, 124, 225, 170), R (26, 124, 105, 150) },
        { "thresholdLabel", R (267, 100, 225, 24), R (147, 100, 105, 24) },
        { "thresholdSlider", R (267, 124, 225, 170), R (147, 124, 105, 150) },
        { "grTitleLabel", R (508, 100, 225, 26), R (268, 100, 105, 26) },
        { "grMeter", R (508, 126, 225, 118), R (268, 126, 105, 118) },
        { "grValueLabel", R (508, 244, 225, 24), R (268, 244, 105, 24) },
        { "oversamplingButton", R (526, 268, 207, 24), R (286, 268, 87, 6) },
        { "attackLabel", R (26, 316, 165, 24), R (26, 296, 75, 0) },
        { "attackSlider", R (26, 340, 165, 58), R (26, 296, 75, 0) },
        { "releaseLabel", R (207, 316, 165, 24), R (117, 296, 75, 0) },
        { "releaseSlider", R (207, 340, 165, 58), R (117, 296, 75, 0) },
        { "outputGainLabel", R (388, 316, 165, 24), R (208, 296, 75, 0) },
        { "outputGainSlider", R (388, 340, 165, 58), R (208, 296, 75, 0) },
        { "arModeLabel", R (571, 318, 161, 24), R (301, 298, 71, 0) },
        { "arModeBox", R (571, 342, 161, 32), R (301, 298, 71, 0) },
    };

    Q9RAudioProcessor processor;
    auto editor = EditorTest::openEditor (processor);
    ASSERT_NE (editor, nullptr);
    const EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());

    // The map is const and read with at(), so a misspelt name in the table throws instead of
    // yielding a null pointer.
    const std::map<std::string, juce::Component*> byName {
        { "ratioLabel", children.ratioLabel },           { "ratioSlider", children.ratio },
        { "thresholdLabel", children.thresholdLabel },   { "thresholdSlider", children.threshold },
        { "grTitleLabel", children.grTitleLabel },       { "grMeter", children.grMeter },
        { "grValueLabel", children.grValueLabel },       { "oversamplingButton", children.oversamplingButton },
        { "attackLabel", children.attackLabel },         { "attackSlider", children.attack },
        { "releaseLabel", children.releaseLabel },       { "releaseSlider", children.release },
        { "outputGainLabel", children.outputGainLabel }, { "outputGainSlider", children.outputGain },
        { "arModeLabel", children.arModeLabel },         { "arModeBox", children.arModeBox },
    };

    for (const auto& c : cases)
        EXPECT_EQ (byName.at (c.child)->getBounds(), c.atFullSize) << c.child << " at 760 x 430";

    // A fixed-size editor can still be resized from code. setSize() lays the children out before
    // it returns, so the new bounds can be read straight away. The full-size checks have to come
    // before this call.
    editor->setSize (400, 300);

    for (const auto& c : cases)
        EXPECT_EQ (byName.at (c.child)->getBounds(), c.atSmallSize) << c.child << " at 400 x 300";
}
} // namespace

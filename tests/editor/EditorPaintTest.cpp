#include "EditorTestSupport.h"

#include "processor/ParamIds.h"

#include <gtest/gtest.h>

namespace
{
using EditorTest::countPixelsNear;
using EditorTest::gradientAt;

// The window gradient runs over the full 430 px height, the panel's over
// the panel (10, 10, 740, 410).
juce::Colour windowAt (float y)
{
    return gradientAt ({ { 0.0, 0xff1f4473 }, { 0.45, 0xff152e4e }, { 0.8, 0xff0a1828 }, { 1.0, 0xff0c1c30 } },
                       y / 430.0f);
}

juce::Colour panelAt (float y)
{
    return gradientAt ({ { 0.0, 0xff244976 }, { 0.55, 0xff183252 }, { 1.0, 0xff0e1f35 } }, (y - 10.0f) / 410.0f);
}

juce::Image renderEditor (Q9RAudioProcessor& processor)
{
    auto editor = EditorTest::openEditor (processor);
    return EditorTest::render (*editor);
}

TEST (EditorPaint, BackgroundPanelAndControlsAtProbedPixels)
{
    Q9RAudioProcessor processor;
    const auto image = renderEditor (processor);

    const EditorTest::PixelProbe probes[] = {
        { "window top", 3, 3, windowAt (3.5f), 2 },
        { "window middle", 3, 215, windowAt (215.5f), 2 },
        { "window lower", 755, 380, windowAt (380.5f), 2 },
        { "panel in the header band", 400, 50, panelAt (50.5f), 2 },
        { "panel between the rows", 400, 300, panelAt (300.5f), 2 },
        { "panel shadow below the panel", 380, 421,
          windowAt (421.5f).overlaidWith (juce::Colours::black.withAlpha (0.33f)), 2 },
        // The ratio knob at its default (position 0.5) points straight up.
        { "ratio knob pointer", 26 + 112, 124 + 45, juce::Colours::white, 0 },
        { "selector background", 576, 346, juce::Colour (0xff0f151d), 2 },
    };

    EditorTest::expectPixels (image, probes);
}

TEST (EditorPaint, TextsRenderAsGlyphsInTheirColours)
{
    Q9RAudioProcessor processor;
    const auto image = renderEditor (processor);

    struct Text
    {
        const char* what;
        juce::Rectangle<int> area;
        juce::Colour colour;
        int minimumPixels;
    };

    // Pixels within 24 of the text colour: glyph interiors, never the dark
    // backgrounds these texts sit on.
    const Text texts[] = {
        { "title Q9R", { 20, 14, 140, 48 }, juce::Colour (0xffe2cda2), 60 },
        { "maker's name", { 22, 56, 180, 26 }, juce::Colour (0xffd0dceb), 15 },
        { "Ratio caption", { 26, 100, 225, 24 }, juce::Colours::whitesmoke, 4 },
        { "A/R Select caption", { 571, 318, 161, 24 }, juce::Colours::whitesmoke, 4 },
        { "Gain Reduction title", { 508, 100, 225, 26 }, juce::Colour (0xffebe4cf), 10 },
        { "GR readout", { 508, 244, 225, 24 }, juce::Colour (0xffecd8b0), 4 },
    };

    for (const auto& t : texts)
        EXPECT_GE (countPixelsNear (image, t.area, t.colour, 24), t.minimumPixels) << t.what;
}

TEST (EditorPaint, SwitchDrawsInTheColoursOfItsState)
{
    // The switch is (526, 268, 207, 24); the framework draws its tick box in
    // the left 27 px and the text to the right of it.
    const juce::Rectangle<int> tickBox (526, 268, 26, 24), text (553, 268, 180, 24);
    const juce::Colour onText (0xfff55c56), onTick (0xfff54840), offText (0xfff5f5f5);

    for (const auto on : { false, true })
    {
        Q9RAudioProcessor processor;
        EditorTest::parameter (processor, ParamIds::oversamplingX4).setValueNotifyingHost (on ? 1.0f : 0.0f);
        const auto image = renderEditor (processor);

        EXPECT_EQ (countPixelsNear (image, text, onText, 12) >= 4, on) << (on ? "on" : "off");
        EXPECT_EQ (countPixelsNear (image, text, offText, 24) >= 4, ! on) << (on ? "on" : "off");
        EXPECT_EQ (countPixelsNear (image, tickBox, onTick, 12) >= 4, on) << (on ? "on" : "off");
    }
}
} // namespace

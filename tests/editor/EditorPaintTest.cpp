#include "EditorTestSupport.h"

#include "processor/ParamIds.h"

#include <gtest/gtest.h>

namespace
{
using EditorTest::countPixelsNear;

juce::Image renderEditor (Q9RAudioProcessor& processor)
{
    auto editor = EditorTest::openEditor (processor);
    return EditorTest::render (*editor);
}

TEST (EditorPaint, BackgroundPanelAndControlsAtProbedPixels)
{
    Q9RAudioProcessor processor;
    const auto image = renderEditor (processor);

    // The window's vertical gradient (over its 430 px) and the panel's (over
    // the panel, 10 to 420) show their stop colours at the stops' rows, on
    // the margin left of the panel and in the gap between the knob columns.
    const EditorTest::PixelProbe probes[] = {
        { "window top", 3, 0, juce::Colour (0xff1f4473), 2 },
        { "window at its 0.45 stop", 3, 193, juce::Colour (0xff152e4e), 2 },
        { "window at its 0.8 stop", 3, 344, juce::Colour (0xff0a1828), 2 },
        { "window bottom", 3, 429, juce::Colour (0xff0c1c30), 2 },
        { "window right of the panel", 755, 344, juce::Colour (0xff0a1828), 2 },
        { "panel top", 259, 11, juce::Colour (0xff244976), 2 },
        { "panel at its 0.55 stop", 259, 235, juce::Colour (0xff183252), 2 },
        { "panel bottom", 259, 418, juce::Colour (0xff0e1f35), 2 },
        // The ratio knob at its default (position 0.5) points straight up.
        { "ratio knob pointer", 26 + 112, 124 + 45, juce::Colours::white, 0 },
        { "selector background", 576, 346, juce::Colour (0xff0f151d), 2 },
    };

    EditorTest::expectPixels (image, probes);

    // The gradients are vertical: every row is one colour across the margin
    // and across the panel.
    for (const int y : { 50, 193, 300 })
    {
        EXPECT_EQ (image.getPixelAt (3, y), image.getPixelAt (755, y)) << "window row " << y;
        EXPECT_EQ (image.getPixelAt (259, y), image.getPixelAt (500, y)) << "panel row " << y;
    }

    // Below the panel lies its shadow: the window under 33% black.
    const auto window = image.getPixelAt (3, 421);
    EXPECT_TRUE (EditorTest::isNear (image.getPixelAt (380, 421),
                                     window.overlaidWith (juce::Colours::black.withAlpha (0.33f)), 2))
        << EditorTest::describe (image.getPixelAt (380, 421));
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
    const auto onText = EditorTest::switchColours (true).text, onTick = EditorTest::switchColours (true).tick;
    const auto offText = EditorTest::switchColours (false).text;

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

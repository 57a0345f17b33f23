#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using EditorTest::isNear;

constexpr float pi = juce::MathConstants<float>::pi;
constexpr float startAngle = 1.2f * pi, endAngle = 2.8f * pi; // the slider's defaults

// The knob of a 225 x 150 area at the origin: working area (7, 7) 211 x 136,
// so the disc is K = (44.5, 7, 136, 136), centre (112.5, 75), radius 68, and
// the pointer is 0.68 * 68 = 46.24 px long.
juce::Image drawKnob (float sliderPos, int width = 225, int height = 150)
{
    Q9RAudioProcessorEditor::Q9RKnobLookAndFeel lookAndFeel;
    juce::Slider slider;
    juce::Image image (juce::Image::ARGB, 225, 150, true);
    juce::Graphics g (image);
    lookAndFeel.drawRotarySlider (g, 0, 0, width, height, sliderPos, startAngle, endAngle, slider);
    return image;
}

TEST (KnobLookAndFeel, DiscShadowAndRim)
{
    const auto image = drawKnob (0.5f);

    const EditorTest::PixelProbe probes[] = {
        // A vertical gradient over the disc (7 to 143) with its stop colours
        // at the top, the middle and the bottom, the same across the width.
        { "body at the top", 112, 8, juce::Colour (0xff3c3c3c), 2 },
        { "body at the middle stop", 130, 74, juce::Colour (0xff161616), 2 },
        { "body left of centre", 60, 74, juce::Colour (0xff161616), 2 },
        { "body at the bottom", 112, 141, juce::Colour (0xff0e0e0e), 2 },
        // Under the disc's bottom edge (y 143) only the shadow, 2.2 px lower.
        { "shadow", 112, 144, juce::Colours::black.withAlpha (0.33f), 3 },
        // The disc is centred: the area's sides stay unpainted.
        { "left of the disc", 43, 75, juce::Colours::transparentBlack, 0 },
        { "right of the disc", 182, 75, juce::Colours::transparentBlack, 0 },
        { "above the disc", 112, 5, juce::Colours::transparentBlack, 0 },
    };

    EditorTest::expectPixels (image, probes);

    // The rim straddles the disc's top edge at y = 7: half its 1 px line falls in row 6.
    const auto rim = image.getPixelAt (112, 6);
    EXPECT_NEAR (rim.getRed(), 0x8c, 10) << EditorTest::describe (rim);
    EXPECT_NEAR (rim.getAlpha(), 0.48 * 0.5 * 255, 25) << EditorTest::describe (rim);
}

TEST (KnobLookAndFeel, PointerTurnsWithTheSliderPosition)
{
    // Pixels 30 px out from the centre along the pointer at positions 0, 0.5
    // and 1 (angles 1.2 pi, 2 pi and 2.8 pi, clockwise from 12 o'clock).
    const juce::Point<int> atStart (94, 99), straightUp (112, 45), atEnd (130, 99);

    struct Case
    {
        float sliderPos;
        juce::Point<int> lit;
    };

    for (const auto& c : { Case { 0.0f, atStart }, Case { 0.5f, straightUp }, Case { 1.0f, atEnd } })
    {
        const auto image = drawKnob (c.sliderPos);

        for (const auto probe : { atStart, straightUp, atEnd })
        {
            const auto brightness = image.getPixelAt (probe.x, probe.y).getBrightness();

            if (probe == c.lit)
                EXPECT_GT (brightness, 0.75f) << "pos " << c.sliderPos << " at " << probe.toString();
            else
                EXPECT_LT (brightness, 0.25f) << "pos " << c.sliderPos << " at " << probe.toString();
        }
    }

    // Straight up the pointer is opaque white from the centre to 46.24 px out;
    // past its tip the body shows as elsewhere in the same row (the body's
    // gradient is vertical), here 17 px left of the pointer.
    const auto image = drawKnob (0.5f);
    const auto bodyInRow = [&image] (int y) { return image.getPixelAt (95, y); };
    EXPECT_EQ (image.getPixelAt (112, 30), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (112, 70), juce::Colours::white);
    EXPECT_TRUE (isNear (image.getPixelAt (112, 27), bodyInRow (27), 2))
        << EditorTest::describe (image.getPixelAt (112, 27));
    // Its faint copy, white at 0.2, sits 0.9 px right of and below it: it fills
    // this pixel, of which the solid pointer covers a fifth.
    const auto faint = juce::Colours::white.withAlpha (0.2f);
    EXPECT_TRUE (isNear (image.getPixelAt (113, 50), bodyInRow (50).overlaidWith (faint).overlaidWith (faint), 12))
        << EditorTest::describe (image.getPixelAt (113, 50));
}

TEST (KnobLookAndFeel, AnAreaOf14PixelsOrLessDrawsNothingVisible)
{
    // Every shape has zero size. The framework still strokes the 1 px rim of
    // the empty ellipse as a faint dot, so allow a trace but nothing solid.
    for (const auto& [width, height] : { std::pair { 14, 14 }, std::pair { 14, 100 }, std::pair { 100, 10 } })
    {
        const auto image = drawKnob (0.3f, width, height);
        int strongest = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                strongest = std::max (strongest, static_cast<int> (image.getPixelAt (x, y).getAlpha()));

        EXPECT_LT (strongest, 32) << width << " x " << height;
    }
}
} // namespace

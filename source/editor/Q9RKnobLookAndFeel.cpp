#include "Q9RAudioProcessorEditor.h"

#include "palette/Palette.h"

#include <algorithm>

void Q9RAudioProcessorEditor::Q9RKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width,
                                                                    int height, float sliderPos, float rotaryStartAngle,
                                                                    float rotaryEndAngle, juce::Slider&)
{
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (7.0f);
    const auto diameter = std::min (area.getWidth(), area.getHeight());
    const auto radius = diameter / 2.0f;
    const auto knob = juce::Rectangle<float> (diameter, diameter).withCentre (area.getCentre());
    const auto cx = knob.getCentreX();
    const auto cy = knob.getCentreY();
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    g.setColour (Palette::dropShadow());
    g.fillEllipse (knob.translated (0.0f, 2.2f));

    juce::ColourGradient body (juce::Colour (0xff3c3c3c), cx, knob.getY(), juce::Colour (0xff0e0e0e), cx,
                               knob.getY() + diameter, false);
    body.addColour (0.5, juce::Colour (0xff161616));
    g.setGradientFill (body);
    g.fillEllipse (knob);

    g.setColour (juce::Colour (0xff8c8c8c).withAlpha (0.48f));
    g.drawEllipse (knob, 1.0f);

    // A bar 1.4 px wide from the centre straight up to 68 % of the radius,
    // turned about the knob's centre.
    juce::Path pointer;
    pointer.addRoundedRectangle (-0.7f, -0.68f * radius, 1.4f, 0.68f * radius, 0.6f, 0.6f, true, true, true, true);

    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx + 0.9f, cy + 0.9f));

    g.setColour (juce::Colours::white);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx, cy));
}

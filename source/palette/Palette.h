#pragma once

#include <juce_graphics/juce_graphics.h>

// What the editor's background and controls, the knobs and the meter draw
// alike: the light text on the dark panel, the drop shadow, the corner size
// and the framework's default typeface; and the oversampling switch's colours
// for each state, which the editor sets and its tests expect.
namespace Palette
{
// Captions, the selector's text and the oversampling switch's text while off.
inline juce::Colour panelText()
{
    return juce::Colours::whitesmoke;
}

// The oversampling switch while on: its text and its tick box.
inline juce::Colour switchOnText()
{
    return juce::Colour (0xfff55c56);
}

inline juce::Colour switchOnTick()
{
    return juce::Colour (0xfff54840);
}

// The oversampling switch's tick box while off (its text is panelText).
inline juce::Colour switchOffTick()
{
    return juce::Colour (0xffb0bac6);
}

// The shadow under the panel and under each knob.
inline juce::Colour dropShadow()
{
    return juce::Colours::black.withAlpha (0.33f);
}

// The corners of the panel and of the meter's face.
inline constexpr float cornerSize = 10.0f;

inline juce::FontOptions boldFont (float height)
{
    return juce::FontOptions (height, juce::Font::bold);
}

inline juce::FontOptions plainFont (float height)
{
    return juce::FontOptions (height, juce::Font::plain);
}
} // namespace Palette

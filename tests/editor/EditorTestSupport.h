#pragma once

#include "MessageLoop.h"
#include "ParameterAccess.h"
#include "XErrors.h"
#include "editor/Q9RAudioProcessorEditor.h"
#include "meter/AnalogGrMeter.h"
#include "palette/Palette.h"
#include "processor/Q9RAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace juce
{
// Readable failure messages for GoogleTest.
inline void PrintTo (const Rectangle<int>& r, std::ostream* os)
{
    *os << r.toString();
}
inline void PrintTo (const Colour& c, std::ostream* os)
{
    *os << c.toDisplayString (true);
}
inline void PrintTo (const String& s, std::ostream* os)
{
    *os << '"' << s << '"';
}
inline void PrintTo (const StringArray& a, std::ostream* os)
{
    *os << a.joinIntoString (", ");
}
} // namespace juce

namespace EditorTest
{
// Puts a component on screen in a window of its own.
inline void showOnScreen (juce::Component& component)
{
    XErrors::ignoreXErrors();
    component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    component.setVisible (true);
}

using MessageLoop::pumpMessages;
using MessageLoop::pumpUntil;

// The editor's children, found by their component IDs.
struct EditorChildren
{
    explicit EditorChildren (juce::Component& editor)
        : ratio (find<juce::Slider> (editor, "ratio")),
          threshold (find<juce::Slider> (editor, "threshold")),
          attack (find<juce::Slider> (editor, "attack")),
          release (find<juce::Slider> (editor, "release")),
          outputGain (find<juce::Slider> (editor, "outputGain")),
          ratioLabel (find<juce::Label> (editor, "ratioLabel")),
          thresholdLabel (find<juce::Label> (editor, "thresholdLabel")),
          attackLabel (find<juce::Label> (editor, "attackLabel")),
          releaseLabel (find<juce::Label> (editor, "releaseLabel")),
          outputGainLabel (find<juce::Label> (editor, "outputGainLabel")),
          arModeLabel (find<juce::Label> (editor, "arModeLabel")),
          arModeBox (find<juce::ComboBox> (editor, "arMode")),
          oversamplingButton (find<juce::ToggleButton> (editor, "oversamplingX4")),
          grMeter (find<AnalogGrMeter> (editor, "grMeter")),
          grTitleLabel (find<juce::Label> (editor, "grTitleLabel")),
          grValueLabel (find<juce::Label> (editor, "grValueLabel")),
          count (editor.getNumChildComponents())
    {}

    // Every child found, and no others.
    bool complete() const
    {
        return count == 16 && ratio && threshold && attack && release && outputGain && ratioLabel && thresholdLabel
               && attackLabel && releaseLabel && outputGainLabel && arModeLabel && arModeBox && oversamplingButton
               && grMeter && grTitleLabel && grValueLabel;
    }

    juce::Slider* ratio;
    juce::Slider* threshold;
    juce::Slider* attack;
    juce::Slider* release;
    juce::Slider* outputGain;
    juce::Label* ratioLabel;
    juce::Label* thresholdLabel;
    juce::Label* attackLabel;
    juce::Label* releaseLabel;
    juce::Label* outputGainLabel;
    juce::Label* arModeLabel;
    juce::ComboBox* arModeBox;
    juce::ToggleButton* oversamplingButton;
    AnalogGrMeter* grMeter;
    juce::Label* grTitleLabel;
    juce::Label* grValueLabel;
    int count;

private:
    template <typename T>
    static T* find (juce::Component& editor, const char* id)
    {
        return dynamic_cast<T*> (editor.findChildWithID (id));
    }
};

using ParameterAccess::parameter;

// The oversampling switch's text and tick box colours in a state, from the palette.
struct SwitchColours
{
    juce::Colour text, tick;
};

inline SwitchColours switchColours (bool on)
{
    return on ? SwitchColours { Palette::switchOnText(), Palette::switchOnTick() }
              : SwitchColours { Palette::panelText(), Palette::switchOffTick() };
}

// The switch shows `on` in that state's colours.
inline void expectSwitchLooks (juce::ToggleButton& button, bool on)
{
    EXPECT_EQ (button.getToggleState(), on);
    EXPECT_EQ (button.findColour (juce::ToggleButton::textColourId), switchColours (on).text);
    EXPECT_EQ (button.findColour (juce::ToggleButton::tickColourId), switchColours (on).tick);
}

inline std::unique_ptr<Q9RAudioProcessorEditor> openEditor (Q9RAudioProcessor& processor)
{
    return std::unique_ptr<Q9RAudioProcessorEditor> (
        dynamic_cast<Q9RAudioProcessorEditor*> (processor.createEditorIfNeeded()));
}

inline juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

inline std::string describe (juce::Colour c)
{
    return c.toDisplayString (true).toStdString();
}

// True when every channel, alpha included, is within `tolerance` of `expected`.
inline bool isNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
           && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
}

// A pixel whose colour the drawing tables predict.
struct PixelProbe
{
    const char* what;
    int x, y;
    juce::Colour expected;
    int tolerance;
};

template <size_t N>
void expectPixels (const juce::Image& image, const PixelProbe (&probes)[N])
{
    for (const auto& p : probes)
        EXPECT_TRUE (isNear (image.getPixelAt (p.x, p.y), p.expected, p.tolerance))
            << p.what << " at " << p.x << "," << p.y << ": " << describe (image.getPixelAt (p.x, p.y)) << ", expected "
            << describe (p.expected);
}

// How many pixels of `area` lie within `tolerance` of `colour`.
inline int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isNear (image.getPixelAt (x, y), colour, tolerance))
                ++count;

    return count;
}

} // namespace EditorTest

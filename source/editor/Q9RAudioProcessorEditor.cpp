#include "Q9RAudioProcessorEditor.h"

#include "processor/ParamIds.h"
#include "processor/Q9RAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Range, default, value text and text parsing come from the parameter through
// the slider attachment, so only the style is set here.
void setupRotarySlider (juce::Slider& s)
{
    s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    s.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 20);
}

void updateOversamplingButtonStyle (juce::ToggleButton& b)
{
    const auto on = b.getToggleState();
    b.setColour (juce::ToggleButton::textColourId, on ? juce::Colour (0xfff55c56) : juce::Colours::whitesmoke);
    b.setColour (juce::ToggleButton::tickColourId, on ? juce::Colour (0xfff54840) : juce::Colour (0xffb0bac6));
}
} // namespace

Q9RAudioProcessorEditor::Q9RAudioProcessorEditor (Q9RAudioProcessor& p)
    : AudioProcessorEditor (p),
      audioProcessor (p)
{
    juce::Slider* const knobs[] = { &ratioSlider, &thresholdSlider, &attackSlider, &releaseSlider, &outputGainSlider };
    juce::Label* const captions[] = { &ratioLabel,   &thresholdLabel,  &attackLabel,
                                      &releaseLabel, &outputGainLabel, &arModeLabel };

    for (auto* knob : knobs)
        setupRotarySlider (*knob);

    for (auto* knob : knobs)
        knob->setLookAndFeel (&knobLookAndFeel);

    // Also the z-order, lowest first.
    for (auto* knob : knobs)
        addAndMakeVisible (*knob);

    for (auto* caption : captions)
        addAndMakeVisible (*caption);

    addAndMakeVisible (arModeBox);
    addAndMakeVisible (oversamplingButton);
    addAndMakeVisible (grMeter);
    addAndMakeVisible (grTitleLabel);
    addAndMakeVisible (grValueLabel);

    // Stable names for the children, whatever their order: a control is named
    // after the parameter it binds.
    const std::pair<juce::Component*, const char*> componentIds[] = {
        { &ratioSlider, ParamIds::ratio },
        { &thresholdSlider, ParamIds::threshold },
        { &attackSlider, ParamIds::attack },
        { &releaseSlider, ParamIds::release },
        { &outputGainSlider, ParamIds::outputGain },
        { &arModeBox, ParamIds::arMode },
        { &oversamplingButton, ParamIds::oversamplingX4 },
        { &ratioLabel, "ratioLabel" },
        { &thresholdLabel, "thresholdLabel" },
        { &attackLabel, "attackLabel" },
        { &releaseLabel, "releaseLabel" },
        { &outputGainLabel, "outputGainLabel" },
        { &arModeLabel, "arModeLabel" },
        { &grMeter, "grMeter" },
        { &grTitleLabel, "grTitleLabel" },
        { &grValueLabel, "grValueLabel" },
    };

    for (const auto& [component, id] : componentIds)
        component->setComponentID (id);

    for (auto* caption : captions)
    {
        caption->setJustificationType (juce::Justification::centred);
        caption->setColour (juce::Label::textColourId, juce::Colours::whitesmoke);
    }

    grTitleLabel.setJustificationType (juce::Justification::centred);
    grTitleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffebe4cf));
    grTitleLabel.setFont (juce::FontOptions (19.0f, juce::Font::bold));

    grValueLabel.setJustificationType (juce::Justification::centred);
    grValueLabel.setColour (juce::Label::textColourId, juce::Colour (0xffecd8b0));

    arModeBox.addItemList ({ "Fixed", "Fixed/Manual", "Manual" }, 1);
    arModeBox.setJustificationType (juce::Justification::centred);
    arModeBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff0f151d));
    arModeBox.setColour (juce::ComboBox::textColourId, juce::Colours::whitesmoke);
    arModeBox.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff7a848e));

    // The button attachment sets the toggle state with a synchronous
    // notification, so this also runs after host or automation changes.
    oversamplingButton.onClick = [this] { updateOversamplingButtonStyle (oversamplingButton); };

    auto& parameters = audioProcessor.parameters;
    ratioAttachment = std::make_unique<SliderAttachment> (parameters, ParamIds::ratio, ratioSlider);
    thresholdAttachment = std::make_unique<SliderAttachment> (parameters, ParamIds::threshold, thresholdSlider);
    attackAttachment = std::make_unique<SliderAttachment> (parameters, ParamIds::attack, attackSlider);
    releaseAttachment = std::make_unique<SliderAttachment> (parameters, ParamIds::release, releaseSlider);
    outputGainAttachment = std::make_unique<SliderAttachment> (parameters, ParamIds::outputGain, outputGainSlider);
    arModeAttachment = std::make_unique<ComboBoxAttachment> (parameters, ParamIds::arMode, arModeBox);
    oversamplingAttachment =
        std::make_unique<ButtonAttachment> (parameters, ParamIds::oversamplingX4, oversamplingButton);

    // A host can send a value that is not a number. The parameter keeps its
    // last value; the attachment still hands the bad value to the knob, which
    // is put back on the parameter's value so its text never reads "nan".
    const std::pair<juce::Slider*, const char*> boundKnobs[] = {
        { &ratioSlider, ParamIds::ratio },           { &thresholdSlider, ParamIds::threshold },
        { &attackSlider, ParamIds::attack },         { &releaseSlider, ParamIds::release },
        { &outputGainSlider, ParamIds::outputGain },
    };
    for (const auto& [knob, id] : boundKnobs)
    {
        knob->onValueChange = [knob = knob, &parameter = *parameters.getParameter (id)] {
            if (! std::isfinite (knob->getValue()))
                knob->setValue (parameter.convertFrom0to1 (parameter.getValue()), juce::dontSendNotification);
        };
    }

    updateOversamplingButtonStyle (oversamplingButton);

    setSize (760, 430);
    refreshTimer.start();
    hostKeyboardFocus->watch (*this);
}

Q9RAudioProcessorEditor::~Q9RAudioProcessorEditor()
{
    hostKeyboardFocus->unwatch (*this);
    ratioSlider.setLookAndFeel (nullptr);
    thresholdSlider.setLookAndFeel (nullptr);
    attackSlider.setLookAndFeel (nullptr);
    releaseSlider.setLookAndFeel (nullptr);
    outputGainSlider.setLookAndFeel (nullptr);
}

void Q9RAudioProcessorEditor::timerCallback()
{
    const auto gr = audioProcessor.gainReductionDb.load();
    grMeter.setGainReductionDb (juce::jlimit (-20.0f, 0.0f, gr));
    grValueLabel.setText ("GR: " + juce::String (gr, 2) + " dB", juce::dontSendNotification);
    updateOversamplingButtonStyle (oversamplingButton);
}

void Q9RAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto height = static_cast<float> (getHeight());
    const auto panelWidth = std::max (0.0f, static_cast<float> (getWidth()) - 20.0f);
    const auto panelHeight = std::max (0.0f, height - 20.0f);
    const juce::Rectangle<float> panel (10.0f, 10.0f, panelWidth, panelHeight);
    constexpr float cornerSize = 10.0f;

    juce::ColourGradient background (juce::Colour (0xff1f4473), 0.0f, 0.0f, juce::Colour (0xff0c1c30), 0.0f, height,
                                     false);
    background.addColour (0.45, juce::Colour (0xff152e4e));
    background.addColour (0.8, juce::Colour (0xff0a1828));
    g.setGradientFill (background);
    g.fillAll();

    g.setColour (juce::Colours::black.withAlpha (0.33f));
    g.fillRoundedRectangle (panel.translated (0.0f, 2.4f), cornerSize);

    juce::ColourGradient panelGradient (juce::Colour (0xff244976), 10.0f, 10.0f, juce::Colour (0xff0e1f35), 10.0f,
                                        10.0f + panelHeight, false);
    panelGradient.addColour (0.55, juce::Colour (0xff183252));
    g.setGradientFill (panelGradient);
    g.fillRoundedRectangle (panel, cornerSize);

    g.setColour (juce::Colour (0xff607ea2).withAlpha (0.35f));
    g.drawRoundedRectangle (panel, cornerSize, 1.1f);

    g.setColour (juce::Colour (0xffe2cda2));
    g.setFont (juce::FontOptions (38.0f, juce::Font::bold));
    g.drawText ("Q9R", juce::Rectangle<int> (20, 14, 140, 48), juce::Justification::left, true);

    g.setColour (juce::Colour (0xffd0dceb));
    g.setFont (juce::FontOptions (17.0f, juce::Font::plain));
    g.drawText ("Tolvenmark", juce::Rectangle<int> (22, 56, 180, 26), juce::Justification::left, true);
}

void Q9RAudioProcessorEditor::resized()
{
    auto area = getLocalBounds().reduced (18);
    area.removeFromTop (74); // header band: painted by paint(), no children

    auto upper = area.removeFromTop (210);
    const auto third = area.getWidth() / 3;

    auto ratioColumn = upper.removeFromLeft (third).reduced (8);
    ratioLabel.setBounds (ratioColumn.removeFromTop (24));
    ratioSlider.setBounds (ratioColumn);

    auto thresholdColumn = upper.removeFromLeft (third).reduced (8);
    thresholdLabel.setBounds (thresholdColumn.removeFromTop (24));
    thresholdSlider.setBounds (thresholdColumn);

    auto meterColumn = upper.removeFromLeft (third).reduced (8);
    grTitleLabel.setBounds (meterColumn.removeFromTop (26));
    grMeter.setBounds (meterColumn.removeFromTop (118));
    grValueLabel.setBounds (meterColumn.removeFromTop (24));
    oversamplingButton.setBounds (meterColumn.removeFromTop (24).withTrimmedLeft (18));

    auto lower = area.reduced (0, 6);
    const auto quarter = lower.getWidth() / 4;

    const std::pair<juce::Label*, juce::Slider*> lowerKnobs[] = {
        { &attackLabel, &attackSlider },
        { &releaseLabel, &releaseSlider },
        { &outputGainLabel, &outputGainSlider },
    };

    for (const auto& [label, knob] : lowerKnobs)
    {
        auto column = lower.removeFromLeft (quarter).reduced (8);
        label->setBounds (column.removeFromTop (24));
        knob->setBounds (column);
    }

    auto selectorColumn = lower.removeFromLeft (quarter).reduced (10);
    arModeLabel.setBounds (selectorColumn.removeFromTop (24));
    arModeBox.setBounds (selectorColumn.removeFromTop (32));
}

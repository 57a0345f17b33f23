#include "Q9RAudioProcessorEditor.h"

#include "palette/Palette.h"
#include "processor/ParamIds.h"
#include "processor/Q9RAudioProcessor.h"

#include <algorithm>
#include <cmath>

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
    b.setColour (juce::ToggleButton::textColourId, on ? Palette::switchOnText() : Palette::panelText());
    b.setColour (juce::ToggleButton::tickColourId, on ? Palette::switchOnTick() : Palette::switchOffTick());
}

// The parameter a control stands for. The identifiers are the processor's
// own, so the parameter is always there.
juce::RangedAudioParameter& parameterOf (Q9RAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.parameters.getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}
} // namespace

Q9RAudioProcessorEditor::Q9RAudioProcessorEditor (Q9RAudioProcessor& p)
    : AudioProcessorEditor (p),
      audioProcessor (p)
{
    setUpKnobs();
    addChildrenInZOrder();
    nameChildren();
    styleLabels();
    setUpSelector();
    setUpSwitch();
    attachControls();
    updateOversamplingButtonStyle (oversamplingButton);

    setSize (760, 430);
    refreshTimer.start (refreshIntervalMs);
    hostKeyboardFocus->watch (*this);
}

Q9RAudioProcessorEditor::~Q9RAudioProcessorEditor()
{
    refreshTimer.stop();
    hostKeyboardFocus->unwatch (*this);

    for (auto& knob : knobs())
        knob.slider.setLookAndFeel (nullptr);
}

std::array<Q9RAudioProcessorEditor::Knob, 5> Q9RAudioProcessorEditor::knobs() noexcept
{
    return { {
        { ratioSlider, ratioLabel, ratioAttachment, ParamIds::ratio },
        { thresholdSlider, thresholdLabel, thresholdAttachment, ParamIds::threshold },
        { attackSlider, attackLabel, attackAttachment, ParamIds::attack },
        { releaseSlider, releaseLabel, releaseAttachment, ParamIds::release },
        { outputGainSlider, outputGainLabel, outputGainAttachment, ParamIds::outputGain },
    } };
}

void Q9RAudioProcessorEditor::setUpKnobs()
{
    for (auto& knob : knobs())
    {
        setupRotarySlider (knob.slider);
        knob.slider.setLookAndFeel (&knobLookAndFeel);
        knob.caption.setText (parameterOf (audioProcessor, knob.parameterId).name, juce::dontSendNotification);
    }
}

void Q9RAudioProcessorEditor::addChildrenInZOrder()
{
    // Lowest first: the knobs, the captions, then the rest.
    for (auto& knob : knobs())
        addAndMakeVisible (knob.slider);

    for (auto& knob : knobs())
        addAndMakeVisible (knob.caption);

    addAndMakeVisible (arModeLabel);
    addAndMakeVisible (arModeBox);
    addAndMakeVisible (oversamplingButton);
    addAndMakeVisible (grMeter);
    addAndMakeVisible (grTitleLabel);
    addAndMakeVisible (grValueLabel);
}

// Stable names for the children, whatever their order: a control is named
// after the parameter it binds, its caption after the control.
void Q9RAudioProcessorEditor::nameChildren()
{
    const auto captionId = [] (const char* parameterId) { return juce::String (parameterId) + "Label"; };

    for (auto& knob : knobs())
    {
        knob.slider.setComponentID (knob.parameterId);
        knob.caption.setComponentID (captionId (knob.parameterId));
    }

    arModeBox.setComponentID (ParamIds::arMode);
    arModeLabel.setComponentID (captionId (ParamIds::arMode));
    oversamplingButton.setComponentID (ParamIds::oversamplingX4);
    grMeter.setComponentID ("grMeter");
    grTitleLabel.setComponentID ("grTitleLabel");
    grValueLabel.setComponentID ("grValueLabel");
}

void Q9RAudioProcessorEditor::styleLabels()
{
    const auto styleCaption = [] (juce::Label& caption) {
        caption.setJustificationType (juce::Justification::centred);
        caption.setColour (juce::Label::textColourId, Palette::panelText());
    };

    for (auto& knob : knobs())
        styleCaption (knob.caption);

    styleCaption (arModeLabel);

    grTitleLabel.setJustificationType (juce::Justification::centred);
    grTitleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffebe4cf));
    grTitleLabel.setFont (Palette::boldFont (19.0f));

    grValueLabel.setJustificationType (juce::Justification::centred);
    grValueLabel.setColour (juce::Label::textColourId, juce::Colour (0xffecd8b0));
}

// The selector lists the parameter's choices as items 1, 2, 3, so the
// attachment maps item index i to choice i.
void Q9RAudioProcessorEditor::setUpSelector()
{
    auto& arMode = parameterOf (audioProcessor, ParamIds::arMode);
    arModeLabel.setText (arMode.name, juce::dontSendNotification);

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&arMode))
        arModeBox.addItemList (choice->choices, 1);

    arModeBox.setJustificationType (juce::Justification::centred);
    arModeBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff0f151d));
    arModeBox.setColour (juce::ComboBox::textColourId, Palette::panelText());
    arModeBox.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff7a848e));
}

void Q9RAudioProcessorEditor::setUpSwitch()
{
    oversamplingButton.setButtonText (parameterOf (audioProcessor, ParamIds::oversamplingX4).name);

    // The button attachment sets the toggle state with a synchronous
    // notification, so this also runs after host or automation changes.
    oversamplingButton.onClick = [this] { updateOversamplingButtonStyle (oversamplingButton); };
}

void Q9RAudioProcessorEditor::attachControls()
{
    auto& parameters = audioProcessor.parameters;

    for (auto& knob : knobs())
    {
        knob.attachment = std::make_unique<SliderAttachment> (parameters, knob.parameterId, knob.slider);

        // A host can send a value that is not a number. The parameter keeps
        // its last value; the attachment still hands the bad value to the
        // knob, which is put back on the parameter's value so its text never
        // reads "nan".
        knob.slider.onValueChange = [&slider = knob.slider,
                                     &parameter = parameterOf (audioProcessor, knob.parameterId)] {
            if (! std::isfinite (slider.getValue()))
                slider.setValue (parameter.convertFrom0to1 (parameter.getValue()), juce::dontSendNotification);
        };
    }

    arModeAttachment = std::make_unique<ComboBoxAttachment> (parameters, ParamIds::arMode, arModeBox);
    oversamplingAttachment =
        std::make_unique<ButtonAttachment> (parameters, ParamIds::oversamplingX4, oversamplingButton);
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

    juce::ColourGradient background (juce::Colour (0xff1f4473), 0.0f, 0.0f, juce::Colour (0xff0c1c30), 0.0f, height,
                                     false);
    background.addColour (0.45, juce::Colour (0xff152e4e));
    background.addColour (0.8, juce::Colour (0xff0a1828));
    g.setGradientFill (background);
    g.fillAll();

    g.setColour (Palette::dropShadow());
    g.fillRoundedRectangle (panel.translated (0.0f, 2.4f), Palette::cornerSize);

    juce::ColourGradient panelGradient (juce::Colour (0xff244976), 10.0f, 10.0f, juce::Colour (0xff0e1f35), 10.0f,
                                        10.0f + panelHeight, false);
    panelGradient.addColour (0.55, juce::Colour (0xff183252));
    g.setGradientFill (panelGradient);
    g.fillRoundedRectangle (panel, Palette::cornerSize);

    g.setColour (juce::Colour (0xff607ea2).withAlpha (0.35f));
    g.drawRoundedRectangle (panel, Palette::cornerSize, 1.1f);

    g.setColour (juce::Colour (0xffe2cda2));
    g.setFont (Palette::boldFont (38.0f));
    g.drawText ("Q9R", juce::Rectangle<int> (20, 14, 140, 48), juce::Justification::left, true);

    g.setColour (juce::Colour (0xffd0dceb));
    g.setFont (Palette::plainFont (17.0f));
    g.drawText ("Tolvenmark", juce::Rectangle<int> (22, 56, 180, 26), juce::Justification::left, true);
}

void Q9RAudioProcessorEditor::resized()
{
    auto area = getLocalBounds().reduced (18);
    area.removeFromTop (74); // header band: painted by paint(), no children

    auto upper = area.removeFromTop (210);
    auto lower = area.reduced (0, 6);
    const auto third = upper.getWidth() / 3;
    const auto quarter = lower.getWidth() / 4;

    // A column for each knob, the caption on top: two in the upper row, three
    // in the lower one.
    const auto knobList = knobs();

    for (std::size_t i = 0; i < knobList.size(); ++i)
    {
        auto column = (i < upperRowKnobs ? upper.removeFromLeft (third) : lower.removeFromLeft (quarter)).reduced (8);
        knobList[i].caption.setBounds (column.removeFromTop (24));
        knobList[i].slider.setBounds (column);
    }

    auto meterColumn = upper.removeFromLeft (third).reduced (8);
    grTitleLabel.setBounds (meterColumn.removeFromTop (26));
    grMeter.setBounds (meterColumn.removeFromTop (118));
    grValueLabel.setBounds (meterColumn.removeFromTop (24));
    oversamplingButton.setBounds (meterColumn.removeFromTop (24).withTrimmedLeft (18));

    auto selectorColumn = lower.removeFromLeft (quarter).reduced (10);
    arModeLabel.setBounds (selectorColumn.removeFromTop (24));
    arModeBox.setBounds (selectorColumn.removeFromTop (32));
}

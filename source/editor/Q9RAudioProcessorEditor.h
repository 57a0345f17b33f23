#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "hostwindow/HostKeyboardFocus.h"
#include "hostwindow/RefreshTimer.h"
#include "meter/AnalogGrMeter.h"
#include "palette/EmbeddedTypeface.h"

#include <array>
#include <memory>

class Q9RAudioProcessor;

// The plug-in window: five knobs, the attack/release selector and the
// oversampling switch bound to the parameters, and the needle meter with its
// title and numeric readout. Fixed at 760 x 430.
class Q9RAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    // Draws the knobs as a shaded disc with a thin white pointer; everything
    // else keeps the LookAndFeel_V4 appearance.
    class Q9RKnobLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        ~Q9RKnobLookAndFeel() override = default;

        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    };

    explicit Q9RAudioProcessorEditor (Q9RAudioProcessor& p);
    ~Q9RAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // One refresh tick, every refreshIntervalMs while the editor exists:
    // carries the published gain reduction to the meter and the readout.
    void timerCallback();
    static constexpr int refreshIntervalMs = 33;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    Q9RAudioProcessor& audioProcessor;

    // The typeface every text of the window is drawn in, carried in the
    // plug-in. Declared before the controls, so it outlives them.
    juce::SharedResourcePointer<EmbeddedTypeface> embeddedTypeface;

    juce::Slider ratioSlider;
    juce::Slider thresholdSlider;
    juce::Slider attackSlider;
    juce::Slider releaseSlider;
    juce::Slider outputGainSlider;
    juce::ComboBox arModeBox;
    juce::ToggleButton oversamplingButton; // its text is its parameter's name

    // The captions' texts are their parameters' names.
    juce::Label ratioLabel;
    juce::Label thresholdLabel;
    juce::Label attackLabel;
    juce::Label releaseLabel;
    juce::Label outputGainLabel;
    juce::Label arModeLabel;

    AnalogGrMeter grMeter;
    juce::Label grTitleLabel { {}, "Gain Reduction" };
    juce::Label grValueLabel { {}, "GR: 0.0 dB" };

    // Declared after the sliders, so the destructor detaches it from them first.
    Q9RKnobLookAndFeel knobLookAndFeel;

    // Declared after every control, so they are destroyed before the controls they bind.
    std::unique_ptr<SliderAttachment> ratioAttachment;
    std::unique_ptr<SliderAttachment> thresholdAttachment;
    std::unique_ptr<SliderAttachment> attackAttachment;
    std::unique_ptr<SliderAttachment> releaseAttachment;
    std::unique_ptr<SliderAttachment> outputGainAttachment;
    std::unique_ptr<ComboBoxAttachment> arModeAttachment;
    std::unique_ptr<ButtonAttachment> oversamplingAttachment;

    // Hands the keyboard focus back to the host after clicks on the controls.
    juce::SharedResourcePointer<HostKeyboardFocus> hostKeyboardFocus;

    // A knob, its caption and its attachment, and the parameter they stand for.
    struct Knob
    {
        juce::Slider& slider;
        juce::Label& caption;
        std::unique_ptr<SliderAttachment>& attachment;
        const char* parameterId;
    };

    // The five knobs in the order they are set up, stacked and laid out: the
    // first two in the upper row, the other three in the lower row.
    std::array<Knob, 5> knobs() noexcept;
    static constexpr std::size_t upperRowKnobs = 2;

    // The constructor's steps, in the order it takes them.
    void setUpKnobs();
    void addChildrenInZOrder();
    void nameChildren();
    void styleLabels();
    void setUpSelector();
    void setUpSwitch();
    void attachControls();

    // Calls timerCallback() every 33 ms, waking only the message thread.
    // Declared last, so it stops before anything it touches is destroyed.
    RefreshTimer refreshTimer { [this] { timerCallback(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Q9RAudioProcessorEditor)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Needle meter for the compressor's gain reduction: a 120-degree scale from
// -20 dB on the left to 0 dB on the right. The needle follows the target on
// its own 16 ms timer, fast towards more reduction and slowly back; the timer
// runs only while the needle is away from its target.
class AnalogGrMeter : public juce::Component, private juce::Timer
{
public:
    static constexpr int tickIntervalMs = 16;

    AnalogGrMeter();
    ~AnalogGrMeter() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // Target gain reduction in dB (0 = none, negative = reduction). The caller
    // limits it to the scale; the needle's angle is limited again when drawn.
    void setGainReductionDb (float db);

    float getTargetDb() const noexcept { return targetDb; }
    float getDisplayedDb() const noexcept { return displayedDb; }

    // Needle angle for a value in dB, in screen radians (clockwise from the
    // positive x axis): 7*pi/6 at -20 dB, 3*pi/2 (straight up) at -10 dB,
    // 11*pi/6 at 0 dB, pinned at either end outside the scale.
    static float angleForDb (float db) noexcept;

private:
    float targetDb = 0.0f;
    float displayedDb = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogGrMeter)
};

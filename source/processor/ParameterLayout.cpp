#include "ParameterLayout.h"

#include "FiniteParameters.h"
#include "ParamIds.h"

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    // The float constructor without an explicit range gives a linear range with
    // a 0.01 step and the framework's default two-decimal value text. Each kind
    // is the framework's class, refusing values that are not finite.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<FiniteParameters::Float> (ParamIds::ratio, "Ratio", 2.0f, 10.0f, 6.0f));
    layout.add (std::make_unique<FiniteParameters::Float> (ParamIds::threshold, "Threshold", -40.0f, 10.0f, 0.0f));
    layout.add (std::make_unique<FiniteParameters::Float> (ParamIds::attack, "Attack", 0.0f, 10.0f, 5.0f));
    layout.add (std::make_unique<FiniteParameters::Float> (ParamIds::release, "Release", 0.0f, 10.0f, 5.0f));
    layout.add (std::make_unique<FiniteParameters::Choice> (
        ParamIds::arMode, "A/R Select", juce::StringArray { "Fixed", "Fixed/Manual", "Manual" }, 2));
    layout.add (std::make_unique<FiniteParameters::Float> (ParamIds::outputGain, "Output Gain", -24.0f, 24.0f, 0.0f));
    layout.add (std::make_unique<FiniteParameters::Bool> (ParamIds::oversamplingX4, "Oversampling x4", false));
    return layout;
}

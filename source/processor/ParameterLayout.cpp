#include "ParameterLayout.h"

#include "FiniteParameters.h"
#include "ParamIds.h"
#include "ParameterRanges.h"

namespace
{
std::unique_ptr<FiniteParameters::Float> floatParameter (const char* id, const char* name,
                                                         const ParameterRanges::FloatRange& range)
{
    return std::make_unique<FiniteParameters::Float> (id, name, range.minimum, range.maximum, range.defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    // The float constructor without an explicit range gives a linear range with
    // a 0.01 step and the framework's default two-decimal value text. Each kind
    // is the framework's class, refusing values that are not finite.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter (ParamIds::ratio, "Ratio", ParameterRanges::ratio));
    layout.add (floatParameter (ParamIds::threshold, "Threshold", ParameterRanges::threshold));
    layout.add (floatParameter (ParamIds::attack, "Attack", ParameterRanges::attack));
    layout.add (floatParameter (ParamIds::release, "Release", ParameterRanges::release));
    layout.add (std::make_unique<FiniteParameters::Choice> (
        ParamIds::arMode, "A/R Select",
        juce::StringArray (ParameterRanges::arModeChoices,
                           static_cast<int> (std::size (ParameterRanges::arModeChoices))),
        ParameterRanges::arModeDefault));
    layout.add (floatParameter (ParamIds::outputGain, "Output Gain", ParameterRanges::outputGain));
    layout.add (std::make_unique<FiniteParameters::Bool> (ParamIds::oversamplingX4, "Oversampling x4",
                                                          ParameterRanges::oversamplingX4Default));
    return layout;
}

#include "FiniteParameters.h"

#include <cmath>

namespace FiniteParameters
{
LastFiniteValue::LastFiniteValue (juce::AudioProcessorParameter& owner)
    : parameter (owner),
      lastFinite (owner.getValue())
{}

void LastFiniteValue::afterChange() noexcept
{
    const auto current = parameter.getValue();

    if (std::isfinite (current))
    {
        lastFinite.store (current);
        return;
    }

    // Through the framework's own setter, which stores the value and calls
    // back here with it. Values on the parameter's grid survive the trip to
    // normalised and back unchanged.
    parameter.setValue (lastFinite.load());
}

float LastFiniteValue::get() const noexcept
{
    const auto current = parameter.getValue();
    return std::isfinite (current) ? current : lastFinite.load();
}

Float::Float (const juce::ParameterID& parameterId, const juce::String& parameterName, float minimum, float maximum,
              float defaultValue)
    : juce::AudioParameterFloat (parameterId, parameterName, minimum, maximum, defaultValue)
{}

void Float::valueChanged (float)
{
    lastFinite.afterChange();
}

float Float::getValueForText (const juce::String& text) const
{
    // The framework's default reading of the text, kept as it is for numbers.
    const auto number = text.getFloatValue();
    return std::isfinite (number) ? convertTo0to1 (number) : lastFinite.get();
}

Choice::Choice (const juce::ParameterID& parameterId, const juce::String& parameterName,
                const juce::StringArray& choiceTexts, int defaultIndex)
    : juce::AudioParameterChoice (parameterId, parameterName, choiceTexts, defaultIndex),
      guardedRange (
          frameworkRange().start, frameworkRange().end,
          [this] (float, float, float proportion) {
              return std::isnan (proportion) ? (float) getIndex() : frameworkRange().convertFrom0to1 (proportion);
          },
          [this] (float, float, float plain) { return frameworkRange().convertTo0to1 (plain); },
          // A plain NaN, as a wrapper that normalises a host's plain value
          // snaps it first, stays the current index instead of rounding to one.
          [this] (float, float, float plain) {
              return std::isnan (plain) ? (float) getIndex() : frameworkRange().snapToLegalValue (plain);
          })
{
    guardedRange.interval = frameworkRange().interval;
}

const juce::NormalisableRange<float>& Choice::getNormalisableRange() const
{
    return guardedRange;
}

const juce::NormalisableRange<float>& Choice::frameworkRange() const
{
    return juce::AudioParameterChoice::getNormalisableRange();
}

Bool::Bool (const juce::ParameterID& parameterId, const juce::String& parameterName, bool defaultValue)
    : juce::AudioParameterBool (parameterId, parameterName, defaultValue)
{}

void Bool::valueChanged (bool)
{
    lastFinite.afterChange();
}
} // namespace FiniteParameters

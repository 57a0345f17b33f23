#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The framework's parameter classes store whatever normalised value a host or
// a controller hands them, so one value that is not a number would stay in the
// parameter, its text and the saved state. These keep their last finite value
// instead (their default if they never had another). Finite values take
// exactly the framework's path.
namespace FiniteParameters
{
// Remembers a parameter's last finite normalised value and puts it back when a
// value that is not a number has just been stored.
class LastFiniteValue
{
public:
    explicit LastFiniteValue (juce::AudioProcessorParameter& owner);

    // Called after every change of the owner's value.
    void afterChange() noexcept;

    // The owner's value while it holds a finite one, else the last finite one.
    float get() const noexcept;

private:
    juce::AudioProcessorParameter& parameter;
    std::atomic<float> lastFinite;
};

class Float final : public juce::AudioParameterFloat
{
public:
    Float (const juce::ParameterID& parameterId, const juce::String& parameterName, float minimum, float maximum,
           float defaultValue);

private:
    void valueChanged (float newValue) override;
    // Text that reads as infinite or not a number ("inf", "1e999", "nan")
    // leaves the value as it is.
    float getValueForText (const juce::String& text) const override;

    LastFiniteValue lastFinite { *this };
};

// The framework maps a NaN to some choice index before any hook sees it, so
// the choice is guarded in its range instead: the range this parameter
// reports is its framework range, except that a normalised NaN, and a plain
// NaN snapped to a legal value, map to the current index.
class Choice final : public juce::AudioParameterChoice
{
public:
    Choice (const juce::ParameterID& parameterId, const juce::String& parameterName,
            const juce::StringArray& choiceTexts, int defaultIndex);

    const juce::NormalisableRange<float>& getNormalisableRange() const override;

private:
    const juce::NormalisableRange<float>& frameworkRange() const;

    juce::NormalisableRange<float> guardedRange;
};

class Bool final : public juce::AudioParameterBool
{
public:
    Bool (const juce::ParameterID& parameterId, const juce::String& parameterName, bool defaultValue);

private:
    void valueChanged (bool newValue) override;

    LastFiniteValue lastFinite { *this };
};
} // namespace FiniteParameters

#include "PluginState.h"

#include "StateXmlSubset.h"

#include <cmath>

namespace PluginState
{
namespace
{
// The parameter tree gives a parameter that the loaded state does not name a
// new child without a value, which resets it to its default. A state that
// leaves a parameter out keeps that parameter's current value instead: the
// missing children are appended here, in identifier order, with their
// current values.
juce::ValueTree withUnnamedParametersKept (juce::ValueTree state, juce::AudioProcessorValueTreeState& parameters)
{
    juce::StringArray ids;
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ids.add (ranged->paramID);
    ids.sort (false);

    for (const auto& id : ids)
    {
        if (state.getChildWithProperty ("id", id).isValid())
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", (double) parameters.getRawParameterValue (id)->load(), nullptr);
        state.appendChild (child, nullptr);
    }

    return state;
}
// A "value" that does not read as a finite number ("nan", "inf", "1e999") is
// not taken: the child gets the parameter's current value instead, so the
// parameter keeps it and the next save does not write the bad text back.
juce::ValueTree withNonFiniteValuesKept (juce::ValueTree state, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : state)
    {
        const auto* current = parameters.getRawParameterValue (child.getProperty ("id").toString());

        if (current != nullptr && child.hasProperty ("value")
            && ! std::isfinite (static_cast<float> (child.getProperty ("value"))))
            child.setProperty ("value", (double) current->load(), nullptr);
    }

    return state;
}
} // namespace

void write (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void read (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return;

    const auto* bytes = static_cast<const char*> (data);
    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    const auto textLength = juce::jmin (sizeInBytes - 8, declaredLength);

    // The framework's XML reader is general-purpose and trusts its input: on
    // some malformed text it reads past the end or never returns. Only the
    // narrow form our states take is handed to it.
    if (textLength <= 0 || ! StateXmlSubset::accepts (bytes + 8, static_cast<std::size_t> (textLength)))
        return;

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes))
        parameters.replaceState (withUnnamedParametersKept (
            withNonFiniteValuesKept (juce::ValueTree::fromXml (*xml), parameters), parameters));
}
} // namespace PluginState

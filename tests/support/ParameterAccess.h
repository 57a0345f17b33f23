#pragma once

#include "processor/Q9RAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Reads and writes the processor's parameters as a host does.
namespace ParameterAccess
{
// The parameter with `id`; a missing one fails the test and stops the run,
// since every caller goes on to use it.
inline juce::RangedAudioParameter& parameter (Q9RAudioProcessor& processor, const char* id)
{
    auto* found = processor.parameters.getParameter (id);

    if (found == nullptr)
    {
        ADD_FAILURE() << "no parameter " << id;
        std::abort();
    }

    return *found;
}

// Sets the parameter to a value in its own units (dB, ms, choice index, 0/1).
inline void setPlain (Q9RAudioProcessor& processor, const char* id, float value)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

// The parameter's value in its own units, as the audio thread reads it.
inline float plainValue (Q9RAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}
} // namespace ParameterAccess

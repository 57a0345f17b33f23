#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The seven parameters in host order: ratio, threshold, attack, release,
// arMode, outputGain, oversamplingX4.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

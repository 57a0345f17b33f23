#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class Q9RAudioProcessor;

// Placeholder window until the custom editor lands: the framework's generic
// parameter editor.
class Q9RAudioProcessorEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit Q9RAudioProcessorEditor (Q9RAudioProcessor& p);
};

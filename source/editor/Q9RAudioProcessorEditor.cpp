#include "Q9RAudioProcessorEditor.h"

#include "processor/Q9RAudioProcessor.h"

Q9RAudioProcessorEditor::Q9RAudioProcessorEditor (Q9RAudioProcessor& p)
    : juce::GenericAudioProcessorEditor (p)
{
}

#include "Q9RAudioProcessor.h"

#include "ParamIds.h"
#include "ParameterLayout.h"
#include "PluginState.h"
#include "engine/CompressorSettings.h"
#include "editor/Q9RAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int oversamplingStages = 2; // two 2x stages: 4x in all
constexpr double oversamplingFactor = 4.0;

bool isStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::stereo();
}

// A NaN or infinite sample from the host would poison the oversampling
// filters for good; it is treated as silence instead. (The model guards its
// own inputs the same way, so the host-rate path needs no pass of its own.)
void replaceNonFiniteWithSilence (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
}
} // namespace

Q9RAudioProcessor::Q9RAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout()),
      ratioValue (parameters.getRawParameterValue (ParamIds::ratio)),
      thresholdValue (parameters.getRawParameterValue (ParamIds::threshold)),
      attackValue (parameters.getRawParameterValue (ParamIds::attack)),
      releaseValue (parameters.getRawParameterValue (ParamIds::release)),
      arModeValue (parameters.getRawParameterValue (ParamIds::arMode)),
      outputGainValue (parameters.getRawParameterValue (ParamIds::outputGain)),
      oversamplingValue (parameters.getRawParameterValue (ParamIds::oversamplingX4))
{}

Q9RAudioProcessor::~Q9RAudioProcessor() = default;

const juce::String Q9RAudioProcessor::getName() const
{
    return "Q9R";
}

//==============================================================================
void Q9RAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate;
    model.setSampleRate (oversamplingEnabled ? sampleRate * oversamplingFactor : sampleRate);
    model.resetState();

    preparedBlockSize = std::max (1, samplesPerBlock);
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        2, oversamplingStages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->reset();
    oversampler->initProcessing (static_cast<size_t> (preparedBlockSize));
}

void Q9RAudioProcessor::releaseResources()
{
    oversampler.reset();
}

void Q9RAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    for (auto channel = getTotalNumInputChannels(); channel < std::min (getTotalNumOutputChannels(), numChannels);
         ++channel)
        buffer.clear (channel, 0, numSamples);

    if (numChannels < 2)
        return;

    updateModelFromParameters();
    applyOversamplingSwitch();

    const auto blockMinGain = (oversamplingEnabled && oversampler != nullptr)
                                  ? processOversampled (buffer, numSamples)
                                  : runModel (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);

    gainReductionDb.store (20.0f * std::log10 (std::max (1.0e-9f, blockMinGain)));
}

void Q9RAudioProcessor::updateModelFromParameters() noexcept
{
    // The parameters refuse values that are not finite; a value caught in a
    // race between two threads setting one parameter is still kept out of
    // the model, which goes on with the setting it had.
    const auto finiteOr = [] (float value, float previous) { return std::isfinite (value) ? value : previous; };

    CompressorSettings settings;
    settings.ratio = finiteOr (ratioValue->load(), appliedSettings.ratio);
    settings.threshold = finiteOr (thresholdValue->load(), appliedSettings.threshold);
    settings.attack = finiteOr (attackValue->load(), appliedSettings.attack);
    settings.release = finiteOr (releaseValue->load(), appliedSettings.release);
    settings.arMode = static_cast<int> (finiteOr (arModeValue->load(), static_cast<float> (appliedSettings.arMode)));
    settings.outputGain = finiteOr (outputGainValue->load(), appliedSettings.outputGain);
    applyCompressorSettings (model, settings);
    appliedSettings = settings;
}

void Q9RAudioProcessor::applyOversamplingSwitch() noexcept
{
    const auto wanted = oversamplingValue->load() > 0.5f;

    if (wanted == oversamplingEnabled)
        return;

    oversamplingEnabled = wanted;
    model.setSampleRate (wanted ? currentSampleRate * oversamplingFactor : currentSampleRate);

    if (oversampler != nullptr)
        oversampler->reset();

    model.resetState();
}

float Q9RAudioProcessor::runModel (float* left, float* right, int numSamples) noexcept
{
    // Work on a local copy: stores to the audio buffers could otherwise alias
    // the model's fields and force the compiler to reload them every sample.
    auto localModel = model;
    auto minGain = 1.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        localModel.processSampleStereo (left[i], right[i], left[i], right[i]);
        minGain = std::min (localModel.cellGain, minGain);
    }

    model = localModel;
    return minGain;
}

float Q9RAudioProcessor::processOversampled (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // The oversampler's buffers hold preparedBlockSize host samples: a longer
    // block goes through in pieces. Only the stereo pair is oversampled.
    auto minGain = 1.0f;

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = std::min (preparedBlockSize, numSamples - start);
        replaceNonFiniteWithSilence (buffer.getWritePointer (0, start), length);
        replaceNonFiniteWithSilence (buffer.getWritePointer (1, start), length);

        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, static_cast<size_t> (start),
                                            static_cast<size_t> (length));

        auto upBlock = oversampler->processSamplesUp (block);
        minGain = std::min (minGain, runModel (upBlock.getChannelPointer (0), upBlock.getChannelPointer (1),
                                               static_cast<int> (upBlock.getNumSamples())));
        oversampler->processSamplesDown (block);
    }

    return minGain;
}

//==============================================================================
double Q9RAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool Q9RAudioProcessor::acceptsMidi() const
{
    return false;
}
bool Q9RAudioProcessor::producesMidi() const
{
    return false;
}
bool Q9RAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* Q9RAudioProcessor::createEditor()
{
    return new Q9RAudioProcessorEditor (*this);
}

bool Q9RAudioProcessor::hasEditor() const
{
    return true;
}

int Q9RAudioProcessor::getNumPrograms()
{
    return 1;
}
int Q9RAudioProcessor::getCurrentProgram()
{
    return 0;
}
void Q9RAudioProcessor::setCurrentProgram (int) {}
const juce::String Q9RAudioProcessor::getProgramName (int)
{
    return {};
}
void Q9RAudioProcessor::changeProgramName (int, const juce::String&) {}

void Q9RAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    PluginState::write (parameters, destData);
}

void Q9RAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    PluginState::read (parameters, data, sizeInBytes);
}

bool Q9RAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return isStereo (layouts.getMainInputChannelSet()) && isStereo (layouts.getMainOutputChannelSet());
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Q9RAudioProcessor();
}

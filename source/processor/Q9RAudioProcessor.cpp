#include "Q9RAudioProcessor.h"

#include "HalfBandFilterDesign.h"
#include "ParamIds.h"
#include "ParameterLayout.h"
#include "PluginState.h"
#include "engine/CompressorSettings.h"
#include "engine/FloatBits.h"
#include "engine/GainCellBlockRunner.h"
#include "editor/Q9RAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr double oversamplingFactor = StereoHalfBandOversampler::factor;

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

// True when every sample is +0 exactly: what a filter at rest turns into +0.
bool isPositiveZero (const float* samples, int numSamples) noexcept
{
    std::uint32_t bits = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        bits |= floatbits::toBits (samples[i]);
        if (bits != 0)
            return false;
    }
    return true;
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
    oversampler = std::make_unique<StereoHalfBandOversampler>();
    oversampler->prepare (HalfBandFilterDesign::stageCoefficients (0), HalfBandFilterDesign::stageCoefficients (1),
                          preparedBlockSize);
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

    const auto blockMinGain =
        (oversamplingEnabled && oversampler != nullptr)
            ? processOversampled (buffer, numSamples)
            : GainCellBlockRunner::run<1> (model, buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);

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

float Q9RAudioProcessor::processOversampled (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // The oversampler's buffer holds preparedBlockSize host frames: a longer
    // block goes through in pieces. Only the stereo pair is oversampled.
    auto minGain = 1.0f;

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = std::min (preparedBlockSize, numSamples - start);
        const auto oversampledLength = length * StereoHalfBandOversampler::factor;
        auto* left = buffer.getWritePointer (0, start);
        auto* right = buffer.getWritePointer (1, start);
        replaceNonFiniteWithSilence (left, length);
        replaceNonFiniteWithSilence (right, length);

        // Filters at rest turn exact zeros into exact zeros and stay at rest,
        // so silence skips them; the model runs only until it has settled.
        if (isPositiveZero (left, length) && isPositiveZero (right, length) && oversampler->upStateIsZero())
        {
            auto* frames = oversampler->oversampledFrames();
            const auto run = GainCellBlockRunner::runSilence (model, frames, oversampledLength);
            minGain = std::min (minGain, run.minGain);

            // Once the model has settled its output is one constant frame,
            // which the downsampler takes without reading the buffer.
            if (run.changingFrames <= 1)
            {
                oversampler->processDownConstant (model.outputStateLeft, model.outputStateRight, left, right, length);
                continue;
            }

            for (auto frame = run.changingFrames; frame < oversampledLength; ++frame)
            {
                frames[2 * frame] = model.outputStateLeft;
                frames[2 * frame + 1] = model.outputStateRight;
            }
        }
        else
        {
            auto* frames = oversampler->processUp (left, right, length);
            minGain = std::min (minGain, GainCellBlockRunner::run<2> (model, frames, frames + 1, oversampledLength));
        }

        oversampler->processDown (left, right, length);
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

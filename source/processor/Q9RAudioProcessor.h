#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "ParameterRanges.h"
#include "engine/CompressorSettings.h"
#include "engine/GainCellModel.h"
#include "engine/StereoHalfBandOversampler.h"

#include <atomic>
#include <memory>

// The object the host talks to: one stereo-in, stereo-out compressor instance.
class Q9RAudioProcessor : public juce::AudioProcessor
{
public:
    Q9RAudioProcessor();
    ~Q9RAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState parameters;

private:
    GainCellModel model;
    std::unique_ptr<StereoHalfBandOversampler> oversampler;

public:
    // Smallest cell gain of the last processed block, in dB (0 = no reduction).
    // Written by the audio thread once per block, read by the editor.
    std::atomic<float> gainReductionDb { 0.0f };

private:
    double currentSampleRate = 44100.0;
    bool oversamplingEnabled = false;

    // Largest block the oversampler was prepared for; longer host blocks are
    // processed in pieces of this size.
    int preparedBlockSize = 0;

    // The parameters' plain values, looked up once so the audio thread does no
    // string lookups.
    std::atomic<float>* ratioValue = nullptr;
    std::atomic<float>* thresholdValue = nullptr;
    std::atomic<float>* attackValue = nullptr;
    std::atomic<float>* releaseValue = nullptr;
    std::atomic<float>* arModeValue = nullptr;
    std::atomic<float>* outputGainValue = nullptr;
    std::atomic<float>* oversamplingValue = nullptr;

    // The settings last handed to the model.
    CompressorSettings appliedSettings = ParameterRanges::defaultSettings();

    void updateModelFromParameters() noexcept;
    void applyOversamplingSwitch() noexcept;
    float processOversampled (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Q9RAudioProcessor)
};

// The processor against a plain version of its block processing: every
// sample pair through the model one step at a time, at 4x through the
// framework's oversampler. Random sequences of loud, silent and partly silent
// blocks must give the same output bits and the same published gain
// reduction, however the shortcuts for silence and the stereo filters are taken.
#include "ProcessorFixture.h"
#include "engine/CompressorSettings.h"

#include <juce_dsp/juce_dsp.h>

using namespace ProcessorFixture;

namespace
{
// The reference side of the comparison. It holds its own model and oversampler but reads the
// parameters of the processor under test, so one setPlain call reaches both. That processor must
// outlive it.
class PlainProcessor
{
public:
    explicit PlainProcessor (Q9RAudioProcessor& parametersOf)
        : parameters (parametersOf.parameters)
    {}

    // Must run before process, which relies on the oversampler created here. The switch is still
    // off at the first call, so a scenario that starts at 4x is prepared at the host rate and
    // changes over in its first block.
    void prepare (double sampleRate, int blockSize)
    {
        hostRate = sampleRate;
        preparedBlockSize = blockSize;
        model.setSampleRate (oversampling ? 4.0 * sampleRate : sampleRate);
        model.resetState();
        // Two channels and two doubling stages, which together give the factor of 4.
        oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
            2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        oversampler->reset();
        oversampler->initProcessing (static_cast<size_t> (blockSize));
    }

    // Returns the published gain reduction.
    float process (juce::AudioBuffer<float>& buffer)
    {
        // Flushes denormals to zero for the duration of the call, which affects the exact bits of
        // decaying values.
        juce::ScopedNoDenormals noDenormals;

        CompressorSettings settings;
        settings.ratio = value (ParamIds::ratio);
        settings.threshold = value (ParamIds::threshold);
        settings.attack = value (ParamIds::attack);
        settings.release = value (ParamIds::release);
        settings.arMode = static_cast<int> (value (ParamIds::arMode));
        settings.outputGain = value (ParamIds::outputGain);
        applyCompressorSettings (model, settings);

        const auto wanted = value (ParamIds::oversamplingX4) > 0.5f;
        // Changing the rate also clears the filters and the model, so nothing from the old rate
        // carries into the new one. This happens before any sample of the block is processed.
        if (wanted != oversampling)
        {
            oversampling = wanted;
            model.setSampleRate (wanted ? 4.0 * hostRate : hostRate);
            oversampler->reset();
            model.resetState();
        }

        auto minGain = 1.0f;
        const auto n = buffer.getNumSamples();

        if (! oversampling)
            return decibels (runModel (buffer.getWritePointer (0), buffer.getWritePointer (1), n));

        // The oversampler was initialised for preparedBlockSize samples, so longer buffers are
        // split. The size must be above zero or the loop would not advance.
        for (int start = 0; start < n; start += preparedBlockSize)
        {
            const auto length = std::min (preparedBlockSize, n - start);
            juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, static_cast<size_t> (start),
                                                static_cast<size_t> (length));
            // The upsampled block lies in the oversampler's own memory. The model changes it in
            // place and processSamplesDown then reads it, so these three steps must keep their
            // order. 256 host samples become 1024 model steps.
            auto up = oversampler->processSamplesUp (block);
            minGain = std::min (minGain, runModel (up.getChannelPointer (0), up.getChannelPointer (1),
                                                   static_cast<int> (up.getNumSamples())));
            oversampler->processSamplesDown (block);
        }
        return decibels (minGain);
    }

private:
    juce::AudioProcessorValueTreeState& parameters;
    GainCellModel model;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    double hostRate = 44100.0;
    int preparedBlockSize = 0;
    bool oversampling = false;

    float value (const char* id) const { return parameters.getRawParameterValue (id)->load(); }

    // Overwrites both channels with the model's output and returns the lowest cell gain, starting
    // from 1, so an empty run reports no reduction.
    float runModel (float* left, float* right, int n)
    {
        auto minGain = 1.0f;
        for (int i = 0; i < n; ++i)
        {
            model.processSampleStereo (left[i], right[i], left[i], right[i]);
            minGain = std::min (model.cellGain, minGain);
        }
        return minGain;
    }

    // The floor keeps the logarithm finite at zero gain, where the result is -180 dB. A gain of
    // 0.5 gives about -6 dB.
    static float decibels (float gain) { return 20.0f * std::log10 (std::max (1.0e-9f, gain)); }
};

// The order matters: runScenario adds 1 to a random draw and casts it to this type, so silent must
// stay at 0 and the sounding kinds must follow it.
enum class Block
{
    silent,
    loud,
    silenceStartingMidway,
    silenceEndingMidway,
    quiet
};

// Only samples that sound draw from the generator, so the kind of a block also decides which
// random values later blocks get.
juce::AudioBuffer<float> makeBlock (Block kind, int length, SeededNoise& random)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    // Rounds down: length 5 is split into 2 and 3 samples. At length 1 the cut is 0, so
    // silenceStartingMidway is wholly silent and silenceEndingMidway wholly sounding.
    const auto cut = length / 2;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
        {
            const bool silent = kind == Block::silent || (kind == Block::silenceStartingMidway && i >= cut)
                                || (kind == Block::silenceEndingMidway && i < cut);
            const auto amplitude = kind == Block::quiet ? 1.0e-4f : 0.9f;
            buffer.setSample (channel, i, silent ? 0.0f : random.next (amplitude));
        }
    return buffer;
}

// The table in the test fills these fields by position, so their order must match its rows.
struct Scenario
{
    const char* name;
    double sampleRate;
    float release;
    int arMode;
    bool flipOversampling; // the switch changes now and then between blocks
    bool startOversampled;
    // Turned into a block count by assuming 128 samples per block, so 9.0 at 48000 Hz means 3375
    // blocks. Real lengths are drawn at random, so the duration is approximate.
    double silenceSeconds; // of a long silence
};

// Drives the processor and the reference through one random sequence and compares them after every
// block. Both keep state across blocks, so each must receive every block, in the same order.
void runScenario (const Scenario& scenario)
{
    SCOPED_TRACE (scenario.name);
    constexpr int blockSize = 256;

    Q9RAudioProcessor processor;
    setPlain (processor, ParamIds::release, scenario.release);
    setPlain (processor, ParamIds::arMode, static_cast<float> (scenario.arMode));
    setPlain (processor, ParamIds::threshold, -30.0f);
    setPlain (processor, ParamIds::oversamplingX4, scenario.startOversampled ? 1.0f : 0.0f);
    PlainProcessor reference (processor);

    processor.prepareToPlay (scenario.sampleRate, blockSize);
    reference.prepare (scenario.sampleRate, blockSize);

    // A fixed seed makes failures repeatable. The two default scenarios both get 48002, so they
    // play the same input at 1x and at 4x.
    SeededNoise random (static_cast<std::uint32_t> (scenario.sampleRate)
                        + static_cast<std::uint32_t> (scenario.arMode));
    const auto coin = [&random] { return random.nextInt (0, 1); };
    const auto few = [&random] { return random.nextInt (1, 5); };
    juce::MidiBuffer midi;
    int blockIndex = 0;

    const auto compareBlock = [&] (Block kind) {
        // Flips only after three draws of 0 in a row, one block in eight with a fair coin. Without
        // flipOversampling no draws are used up here.
        if (scenario.flipOversampling && coin() == 0 && coin() == 0 && coin() == 0)
        {
            const auto on = processor.parameters.getRawParameterValue (ParamIds::oversamplingX4)->load() > 0.5f;
            setPlain (processor, ParamIds::oversamplingX4, on ? 0.0f : 1.0f);
        }

        auto expected = makeBlock (kind, random.nextInt (1, blockSize), random);
        // Copied before the reference runs, because process overwrites expected with its output.
        auto actual = expected;
        const auto expectedDb = reference.process (expected);
        processor.processBlock (actual, midi);
        ++blockIndex;

        ASSERT_TRUE (sameFloatBits (expectedDb, processor.gainReductionDb.load())) << "block " << blockIndex;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_TRUE (sameFloatBits (expected.getSample (channel, i), actual.getSample (channel, i)))
                    << "block " << blockIndex << " channel " << channel << " sample " << i;
    };

    // Passages of sound, each followed by silence: sometimes a few blocks, so
    // the sound resumes before the state has settled, sometimes long enough
    // for the state to settle and stay there.
    const auto longSilenceBlocks = static_cast<int> (scenario.silenceSeconds * scenario.sampleRate / (blockSize / 2));
    for (int passage = 0; passage < 6; ++passage)
    {
        for (int i = few(); i > 0; --i)
            compareBlock (static_cast<Block> (1 + random.nextInt (0, 3)));

        const auto silentBlocks = coin() == 0 ? few() : longSilenceBlocks;
        for (int i = 0; i < silentBlocks; ++i)
        {
            compareBlock (Block::silent);
            // A failed assertion in compareBlock leaves only the lambda, so this loop has to stop
            // by itself. The failure stays set for the whole test, so later scenarios also end at
            // their first silent block.
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

TEST (SilenceExactness, OutputAndGainReductionMatchTheStepByStepComputation)
{
    const Scenario scenarios[] = {
        { "1x, defaults", 48000.0, 5.0f, 2, false, false, 9.0 },
        { "4x, defaults", 48000.0, 5.0f, 2, false, true, 9.0 },
        { "fixed timing, switch flipped now and then", 44100.0, 5.0f, 0, true, false, 3.0 },
        // The slowest release at a high rate: the timing memory decays for a
        // long time and settles away from zero.
        { "slow release at 192 kHz, 1x", 192000.0, 10.0f, 1, false, false, 1.0 },
        { "slow release at 192 kHz, 4x", 192000.0, 10.0f, 2, false, true, 1.0 },
    };

    for (const auto& scenario : scenarios)
        runScenario (scenario);
}
} // namespace

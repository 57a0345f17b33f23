// The LV2 bundle against the VST3 bundle, each through JUCE's hosting for its
// format: the same settings and seeded signals give the same output, sample
// for sample, and the hosts list the same parameters.
#include "ExactFloat.h"
#include "HostedFormats.h"
#include "SeededNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr int numChannels = 2;

// Every setting off its default: ratio 8, threshold -27.5, attack 2.5,
// release 7.5, A/R Select "Fixed/Manual", output gain +3. Each is a value
// both hosts carry exactly: LV2 passes it to the plug-in in its own units.
const std::vector<std::pair<const char*, float>> settings {
    { "Ratio", 0.75f },   { "Threshold", 0.25f }, { "Attack", 0.25f },
    { "Release", 0.75f }, { "A/R Select", 0.5f }, { "Output Gain", 0.5625f },
};

// Loud noise bursts between quiet passages on the left, so the compressor
// attacks and releases again and again; a low tone under quieter noise on
// the right.
juce::AudioBuffer<float> seededSignal (int length, double sampleRate, std::uint32_t seed)
{
    juce::AudioBuffer<float> signal (numChannels, length);
    SeededNoise noise (seed);
    const auto section = juce::roundToInt (sampleRate / 25.0);

    for (int i = 0; i < length; ++i)
    {
        const auto loud = (i / section) % 2 == 0;
        const auto tone = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * i / sampleRate);
        signal.setSample (0, i, noise.next (loud ? 0.9f : 0.03f));
        signal.setSample (1, i, 0.5f * tone + noise.next (0.2f));
    }

    return signal;
}

struct SoundCase
{
    double sampleRate;
    int blockSize;
    bool oversampled;
};

std::ostream& operator<< (std::ostream& stream, const SoundCase& c)
{
    return stream << c.sampleRate << " Hz, blocks of " << c.blockSize << (c.oversampled ? ", 4x" : ", 1x");
}

class SameSoundInBothFormats : public testing::TestWithParam<SoundCase>
{};

TEST_P (SameSoundInBothFormats, EveryOutputSampleIsTheSame)
{
    const auto c = GetParam();
    // A fifth of a second and a bit, so the last block is a short one.
    const auto length = juce::roundToInt (c.sampleRate / 5.0) + 37;

    for (const std::uint32_t seed : { 3u, 2024u })
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        const auto input = seededSignal (length, c.sampleRate, seed);
        std::vector<juce::AudioBuffer<float>> outputs;

        for (const auto& format : hostedFormats)
        {
            auto instance = loadIn (format, c.sampleRate, c.blockSize);
            ASSERT_NE (instance, nullptr);
            auto caseSettings = settings;
            caseSettings.push_back ({ "Oversampling x4", c.oversampled ? 1.0f : 0.0f });
            setNormalised (*instance, caseSettings);
            outputs.push_back (HostedPlugin::render (*instance, input, c.sampleRate, c.blockSize));
        }

        EXPECT_TRUE (ExactFloat::sameBuffers (outputs[0], outputs[1])) << "LV2 against VST3";
        EXPECT_FALSE (ExactFloat::sameBuffers (input, outputs[0])) << "the signal was not compressed";
    }
}

// The parameters as each host lists them (the LV2 host in another order, by
// URI): the same names, ranges, defaults and, for the continuous ones, steps
// and values shown. Through LV2 a host formats a number itself ("6" where the
// plug-in says "6.00"), so the values shown are compared as numbers, to the
// plug-in's two decimals.
TEST (SameParametersInBothFormats, AsTheHostsListThem)
{
    auto vst3 = loadIn (vst3Format);
    auto lv2 = loadIn (lv2Format);
    ASSERT_NE (vst3, nullptr);
    ASSERT_NE (lv2, nullptr);

    for (auto* instance : { vst3.get(), lv2.get() })
    {
        EXPECT_EQ (instance->getTotalNumInputChannels(), numChannels);
        EXPECT_EQ (instance->getTotalNumOutputChannels(), numChannels);
        EXPECT_EQ (instance->getLatencySamples(), 0);
    }

    ASSERT_EQ (lv2->getParameters().size(), vst3->getParameters().size());

    for (auto* expected : vst3->getParameters())
    {
        const auto name = expected->getName (100);
        SCOPED_TRACE (name);
        auto* parameter = HostedPlugin::findParameter (*lv2, name);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (100), name);
        EXPECT_EQ (parameter->getDefaultValue(), expected->getDefaultValue());
        EXPECT_EQ (parameter == lv2->getBypassParameter(), expected == vst3->getBypassParameter());

        const auto steps = expected->getNumSteps();
        const auto discrete = expected->isDiscrete() || expected == vst3->getBypassParameter();
        const auto isSwitch = discrete && expected != vst3->getBypassParameter();

        std::vector<float> probes { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, expected->getDefaultValue() };
        if (discrete)
        {
            probes.clear();
            for (int step = 0; step < steps; ++step)
                probes.push_back ((float) step / (float) (steps - 1));
        }

        for (const auto value : probes)
        {
            const auto shown = parameter->getText (value, 64);
            const auto expectedText = expected->getText (value, 64);

            if (isSwitch)
            {
                // The bundle's Turtle gives its two switches no lv2:enumeration
                // or lv2:toggled (port properties, which the LV2 schema allows
                // on ports only), so JUCE's LV2 hosting shows each as a plain
                // number: the index of the VST3 choice.
                EXPECT_EQ (shown, juce::String (juce::roundToInt (value * (float) (steps - 1)))) << expectedText;
            }
            else if (discrete)
            {
                EXPECT_EQ (shown, expectedText);
            }
            else
            {
                EXPECT_NEAR (shown.getFloatValue(), expectedText.getFloatValue(), 0.005f)
                    << shown << " / " << expectedText;
            }
        }

        if (! isSwitch)
        {
            EXPECT_EQ (parameter->getNumSteps(), steps);
        }
    }
}

std::vector<SoundCase> soundCases()
{
    std::vector<SoundCase> cases;
    for (const auto oversampled : { false, true })
        for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
            for (const auto blockSize : { 1, 64, 1024, 8192 })
                cases.push_back ({ sampleRate, blockSize, oversampled });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Hosted, SameSoundInBothFormats, testing::ValuesIn (soundCases()),
                          [] (const testing::TestParamInfo<SoundCase>& test) {
                              const auto& c = test.param;
                              return "At" + std::to_string ((int) c.sampleRate) + "HzBlocksOf"
                                     + std::to_string (c.blockSize) + (c.oversampled ? "At4x" : "At1x");
                          });
} // namespace

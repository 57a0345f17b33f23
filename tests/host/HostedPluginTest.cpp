// The built bundle loaded through JUCE's VST3 hosting, as a DAW loads it.
#include "HostedPlugin.h"
#include "SignalFiles.h"

#include <gtest/gtest.h>

namespace
{
const juce::File bundle { Q9R_BUNDLE_PATH };

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::String error;
    auto instance = HostedPlugin::load (bundle, sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

void set (juce::AudioPluginInstance& instance, const juce::StringArray& assignments)
{
    juce::String error;
    ASSERT_TRUE (HostedPlugin::setParameters (instance, assignments, error)) << error;
}

TEST (HostedPlugin, ScanListsOneEffect)
{
    juce::String error;
    const auto found = HostedPlugin::scan (bundle, error);
    ASSERT_EQ (found.size(), 1) << error;

    const auto& description = *found.getFirst();
    EXPECT_EQ (description.name, "Q9R");
    EXPECT_EQ (description.manufacturerName, "Tolvenmark");
    EXPECT_EQ (description.version, Q9R_VERSION);
    EXPECT_EQ (description.category, "Fx");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
}

TEST (HostedPlugin, MissingBundleIsReported)
{
    juce::String error;
    EXPECT_EQ (HostedPlugin::load (juce::File ("/nonexistent/Q9R.vst3"), 48000.0, 512, error), nullptr);
    EXPECT_TRUE (error.contains ("no such bundle")) << error;
}

TEST (HostedPlugin, ParametersInHostOrderWithBypassLast)
{
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);

    struct Expected
    {
        const char* name;
        const char* defaultText;
    };
    const Expected expected[] = {
        { "Ratio", "6.00" },        { "Threshold", "0.00" },   { "Attack", "5.00" },         { "Release", "5.00" },
        { "A/R Select", "Manual" }, { "Output Gain", "0.00" }, { "Oversampling x4", "Off" },
    };

    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (expected) + 1);

    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        EXPECT_EQ (parameters[i]->getName (100), expected[i].name) << i;
        EXPECT_EQ (parameters[i]->getCurrentValueAsText(), expected[i].defaultText) << i;
        EXPECT_TRUE (parameters[i]->isAutomatable()) << i;
    }

    EXPECT_EQ (instance->getBypassParameter(), parameters.getLast());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance->getLatencySamples(), 0);
}

TEST (HostedPlugin, StateRoundTripThroughTheWrapper)
{
    auto source = loadPlugin();
    ASSERT_NE (source, nullptr);
    set (*source, { "Ratio=3.5", "Threshold=-12.25", "Attack=1", "Release=9", "A/R Select=Fixed/Manual",
                    "Output Gain=-3", "Oversampling x4=On" });
    HostedPlugin::pumpMessages (20);

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto destination = loadPlugin();
    ASSERT_NE (destination, nullptr);
    destination->setStateInformation (state.getData(), (int) state.getSize());
    HostedPlugin::pumpMessages (20);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (destination->getParameters()[i]->getCurrentValueAsText(),
                   source->getParameters()[i]->getCurrentValueAsText())
            << source->getParameters()[i]->getName (100);

    EXPECT_EQ (destination->getParameters()[4]->getCurrentValueAsText(), "Fixed/Manual");
    EXPECT_EQ (destination->getParameters()[6]->getCurrentValueAsText(), "On");
}

TEST (HostedPlugin, UnknownParameterIsReported)
{
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);
    juce::String error;
    EXPECT_FALSE (HostedPlugin::setParameter (*instance, "Knee", "3", error));
    EXPECT_TRUE (error.contains ("unknown parameter 'Knee'")) << error;
}
// Steady inputs at 48 kHz after one second, with the settled outputs the
// compressor is designed to reach.
struct WorkedExample
{
    const char* name;
    juce::StringArray settings;
    float left, right;
    float expectedLeft, expectedRight;
};

TEST (HostedPlugin, CompressesToTheWorkedExamples)
{
    const juce::StringArray fixedRatio4 { "A/R Select=Fixed", "Ratio=4", "Threshold=-20", "Output Gain=0" };
    const WorkedExample examples[] = {
        { "0.5 on both channels", fixedRatio4, 0.5f, 0.5f, 0.06047f, 0.06047f },
        { "-0.5 on both channels", fixedRatio4, -0.5f, -0.5f, -0.05766f, -0.05766f },
        { "0.5 on the left only", fixedRatio4, 0.5f, 0.0f, 0.06047f, 0.0f },
        { "ratio 10, threshold 0",
          { "A/R Select=Fixed", "Ratio=10", "Threshold=0", "Output Gain=0" },
          0.5f,
          0.5f,
          0.24777f,
          0.24777f },
    };

    for (const auto& example : examples)
    {
        SCOPED_TRACE (example.name);
        auto instance = loadPlugin();
        ASSERT_NE (instance, nullptr);
        set (*instance, example.settings);

        const auto input = SignalFiles::constant (example.left, example.right, 48000.0, 1.0);
        const auto output = HostedPlugin::render (*instance, input.samples, 48000.0, 512);
        const auto last = output.getNumSamples() - 1;
        EXPECT_NEAR (output.getSample (0, last), example.expectedLeft, 5.0e-5f);
        EXPECT_NEAR (output.getSample (1, last), example.expectedRight, 5.0e-5f);
    }
}

TEST (HostedPlugin, OversampledDcSettlesLikeHostRate)
{
    float settled[2] {};
    const char* modes[] = { "Off", "On" };

    for (int mode = 0; mode < 2; ++mode)
    {
        auto instance = loadPlugin();
        ASSERT_NE (instance, nullptr);
        set (*instance,
             { "A/R Select=Fixed", "Ratio=4", "Threshold=-20", juce::String ("Oversampling x4=") + modes[mode] });
        const auto input = SignalFiles::constant (0.5f, 0.5f, 48000.0, 1.0);
        settled[mode] = HostedPlugin::render (*instance, input.samples, 48000.0, 512).getSample (0, 47999);
    }

    ASSERT_GT (settled[0], 0.0f);
    ASSERT_GT (settled[1], 0.0f);
    EXPECT_NEAR (20.0f * std::log10 (settled[1] / settled[0]), 0.0f, 0.05f);
}

TEST (HostedPlugin, HostBypassPassesAudioUnchanged)
{
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);
    instance->getBypassParameter()->setValueNotifyingHost (1.0f);

    const auto input = SignalFiles::sine (440.0, -6.0f, 48000.0, 0.1);
    const auto output = HostedPlugin::render (*instance, input.samples, 48000.0, 256);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); i += 97)
            ASSERT_FLOAT_EQ (output.getSample (channel, i), input.samples.getSample (channel, i)) << i;
}
} // namespace

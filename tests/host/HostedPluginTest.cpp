// The built bundles loaded through JUCE's VST3 and LV2 hosting, as a DAW
// loads them.
#include "ExactFloat.h"
#include "HangWatchdog.h"
#include "HostedFormats.h"
#include "HungReaderTexts.h"
#include "ParameterTable.h"
#include "SignalStream.h"
#include "WorkedExamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    return loadIn (vst3Format, sampleRate, blockSize);
}

void set (juce::AudioPluginInstance& instance, const juce::StringArray& assignments)
{
    juce::String error;
    ASSERT_TRUE (HostedPlugin::setParameters (instance, assignments, error)) << error;
}

class HostedInFormat : public testing::TestWithParam<HostedFormat>
{};

INSTANTIATE_TEST_SUITE_P (Formats, HostedInFormat, testing::ValuesIn (hostedFormats), formatTestName);

TEST_P (HostedInFormat, ScanListsOneEffect)
{
    const auto& format = GetParam();
    const auto lv2 = juce::String (format.name) == lv2Format.name;
    juce::String error;
    const auto found = HostedPlugin::scan (juce::File (format.bundle), error);
    ASSERT_EQ (found.size(), 1) << error;

    const auto& description = *found.getFirst();
    EXPECT_EQ (description.name, "Q9R");
    EXPECT_EQ (description.manufacturerName, "Tolvenmark");
    // JUCE's LV2 hosting gives the plug-in's LV2 class as its category and no version.
    EXPECT_EQ (description.version, lv2 ? "" : Q9R_VERSION);
    EXPECT_EQ (description.category, lv2 ? "Compressor Plugin" : "Fx");
    EXPECT_EQ (description.pluginFormatName, format.name);
    // A VST3 scan names the bundle, an instance the module inside it.
    EXPECT_EQ (description.fileOrIdentifier, lv2 ? format.identifier : format.bundle);
    EXPECT_FALSE (description.isInstrument);
}

TEST (HostedPlugin, WhatCannotBeLoadedIsReported)
{
    const auto notABundle = juce::File::createTempFile (".lv2");
    ASSERT_TRUE (notABundle.createDirectory());

    struct Case
    {
        juce::String bundleOrUri;
        const char* message;
    };
    const Case cases[] = {
        { "/nonexistent/Q9R.vst3", "no such bundle" },
        { "/nonexistent/Q9R.lv2", "no such bundle" },
        { "Q9R.vst3", "no such bundle" },
        { "urn:tolvenmark:no-such-plugin", "no LV2 plug-in urn:tolvenmark:no-such-plugin in" },
        { notABundle.getFullPathName(), "not a loadable LV2 bundle" },
        { juce::File (Q9R_BUNDLE_PATH).getChildFile ("Contents").getFullPathName(), "not a loadable VST3 bundle" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (HostedPlugin::load (c.bundleOrUri, 48000.0, 512, error), nullptr) << c.bundleOrUri;
        EXPECT_TRUE (error.contains (c.message)) << c.bundleOrUri << ": " << error;
    }

    notABundle.deleteRecursively();
}

// JUCE's LV2 hosting also reads the bundles in ~/.lv2 and keeps the first copy
// of a plug-in it reads. With another copy there, the build's bundle named by
// its folder is refused rather than replaced by that copy, which is what the
// plug-in's URI then finds.
TEST (HostedPlugin, AnotherLv2CopyNeverStandsInForTheBundle)
{
    const auto home =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("q9r-lv2-home", "", false);
    const auto copy = home.getChildFile (".lv2").getChildFile ("Q9R.lv2");
    ASSERT_TRUE (copy.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File (Q9R_LV2_BUNDLE_PATH).createSymbolicLink (copy, false));

    const juce::String testHome = std::getenv ("HOME");
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::String error;
    EXPECT_EQ (HostedPlugin::load (juce::File (Q9R_LV2_BUNDLE_PATH), 48000.0, 512, error), nullptr);
    EXPECT_TRUE (error.contains ("not a loadable LV2 bundle") && error.contains ("hides it")) << error;

    error.clear();
    const auto byUri = HostedPlugin::load (juce::String (lv2Format.identifier), 48000.0, 512, error);
    ASSERT_NE (byUri, nullptr) << error;
    EXPECT_EQ (byUri->getPluginDescription().fileOrIdentifier, lv2Format.identifier);

    error.clear();
    EXPECT_NE (HostedPlugin::load (copy, 48000.0, 512, error), nullptr) << error;

    setenv ("HOME", testHome.toRawUTF8(), 1);
    // Removes the link, never what it points to.
    home.deleteRecursively (false);
}

TEST (HostedPlugin, ParametersInHostOrderWithBypassLast)
{
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), ParameterTable::count + 1);

    for (int i = 0; i < ParameterTable::count; ++i)
    {
        const auto& expected = ParameterTable::inHostOrder[i];
        EXPECT_EQ (parameters[i]->getName (100), expected.name) << i;
        EXPECT_EQ (parameters[i]->getCurrentValueAsText(), expected.defaultText) << i;
        EXPECT_TRUE (parameters[i]->isAutomatable()) << i;
    }

    EXPECT_EQ (instance->getBypassParameter(), parameters.getLast());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance->getLatencySamples(), 0);
}

// Every setting moved off its default (ratio 3.5, threshold -12.25, attack 1,
// release 9, A/R Select "Fixed/Manual", output gain -3, oversampling on)
// comes back in a fresh instance from the state the host saved.
TEST_P (HostedInFormat, StateRoundTripThroughTheWrapper)
{
    auto source = loadIn (GetParam());
    ASSERT_NE (source, nullptr);
    setNormalised (*source, everySettingOffItsDefault);
    const auto settings = settingValues (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto destination = loadIn (GetParam());
    ASSERT_NE (destination, nullptr);
    const auto defaults = settingValues (*destination);
    destination->setStateInformation (state.getData(), (int) state.getSize());
    Lv2Hosting::exchangeParameterValues (*destination);
    HostedPlugin::pumpMessages (20);

    ASSERT_EQ (settings.size(), 7u);
    EXPECT_EQ (settingValues (*destination), settings);
    for (const auto& [name, value] : settings)
        EXPECT_NE (value, defaults.at (name)) << name << " was not moved off its default";
    EXPECT_EQ (HostedPlugin::findParameter (*destination, "Ratio")->getText (settings.at ("Ratio"), 16).getFloatValue(),
               3.5f);
}

TEST (HostedPlugin, UnknownParameterIsReported)
{
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);
    juce::String error;
    EXPECT_FALSE (HostedPlugin::setParameter (*instance, "Knee", "3", error));
    EXPECT_TRUE (error.contains ("unknown parameter 'Knee'")) << error;
}
// Each worked example through the bundle, with its settings by name as a
// host sets them: at the host rate the designed output, oversampled the same
// within a twentieth of a dB.
TEST (HostedPlugin, CompressesToTheWorkedExamplesAtHostRateAndOversampled)
{
    using namespace WorkedExamples;

    for (const auto& example : examples)
    {
        SCOPED_TRACE (example.name);
        float settledLeft[2] {}, settledRight[2] {};

        for (const bool oversampled : { false, true })
        {
            auto instance = loadPlugin();
            ASSERT_NE (instance, nullptr);
            set (*instance, { "A/R Select=Fixed", "Ratio=" + juce::String (example.ratio),
                              "Threshold=" + juce::String (example.threshold), "Output Gain=0",
                              juce::String ("Oversampling x4=") + (oversampled ? "On" : "Off") });

            const auto input =
                SignalStream::readAll (*SignalStream::constant (example.left, example.right, sampleRate, frames));
            const auto output = HostedPlugin::render (*instance, input, sampleRate, blockSize);
            const auto index = oversampled ? 1 : 0;
            settledLeft[index] = output.getSample (0, frames - 1);
            settledRight[index] = output.getSample (1, frames - 1);
        }

        EXPECT_NEAR (settledLeft[0], example.expectedLeft, 5.0e-5f);
        EXPECT_NEAR (settledRight[0], example.expectedRight, 5.0e-5f);
        EXPECT_NEAR (levelDifferenceDb (settledLeft[1], settledLeft[0]), 0.0f, oversampledToleranceDb) << "left, 4x";
        EXPECT_NEAR (levelDifferenceDb (settledRight[1], settledRight[0]), 0.0f, oversampledToleranceDb) << "right, 4x";
    }
}

TEST (HostedPlugin, HostBypassPassesAudioUnchanged)
{
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);
    instance->getBypassParameter()->setValueNotifyingHost (1.0f);

    const auto input = SignalStream::readAll (*SignalStream::sine (440.0, -6.0f, 48000.0, 4800));
    const auto output = HostedPlugin::render (*instance, input, 48000.0, 256);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); i += 97)
            ASSERT_FLOAT_EQ (output.getSample (channel, i), input.getSample (channel, i)) << i;
}

// The XML text of the plug-in's own state block, found inside the host's
// saved state: JUCE's VST3 hosting keeps the component state, base64, in XML
// of its own, and the wrapper wraps the block in a header and a trailer of its
// own; JUCE's LV2 hosting keeps the plug-in's state string, base64, in Turtle.
juce::String pluginStateTextOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    juce::MemoryBlock componentState;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        if (auto* child = xml->getChildByName ("IComponent"))
            componentState.fromBase64Encoding (child->getAllSubText());
    }
    else
    {
        const auto text = hostState.toString();
        const juce::String key = juce::String ("<") + lv2Format.identifier + ":StateString> \"";
        if (const auto start = text.indexOf (key); start >= 0)
            componentState.fromBase64Encoding (
                text.substring (start + key.length()).upToFirstOccurrenceOf ("\"", false, false));
    }

    const auto* bytes = static_cast<const char*> (componentState.getData());
    const auto size = componentState.getSize();
    for (size_t i = 0; i + 8 <= size; ++i)
    {
        if (std::memcmp (bytes + i, "VC2!", 4) == 0)
        {
            const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + i + 4);
            return juce::String::fromUTF8 (bytes + i + 8, (int) std::min (length, size - i - 8));
        }
    }
    return {};
}

TEST_P (HostedInFormat, BlocksThatHungTheReaderAreRefusedThroughTheWrapper)
{
    auto instance = loadIn (GetParam());
    ASSERT_NE (instance, nullptr);
    // Ratio 9, output gain -3, A/R Select "Fixed".
    setNormalised (*instance, { { "Ratio", 0.875f }, { "Output Gain", 0.4375f }, { "A/R Select", 0.0f } });
    const auto before = settingValues (*instance);

    std::vector<juce::MemoryBlock> blocks { juce::MemoryBlock (HungReaderTexts::foundBlock,
                                                               sizeof (HungReaderTexts::foundBlock)) };
    for (const auto* text : HungReaderTexts::variants)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) std::strlen (text));
        out.write (text, std::strlen (text));
        out.writeByte (0);
        out.flush();
        blocks.push_back (block);
    }

    HangWatchdog watchdog (std::chrono::seconds (1), {}, "hosted-hung-reader-variant");

    for (const auto& block : blocks)
    {
        const auto hostState = hostStateHolding (GetParam(), *instance, block);
        ASSERT_GT (hostState.getSize(), 0u);
        watchdog.run (block.getData(), block.getSize(),
                      [&] { instance->setStateInformation (hostState.getData(), (int) hostState.getSize()); });
        Lv2Hosting::exchangeParameterValues (*instance);
        HostedPlugin::pumpMessages (5);
        EXPECT_EQ (settingValues (*instance), before) << block.toString();
    }
}

// NaN, +inf and -inf sent to each parameter through the host's parameter
// interface (which reaches the plug-in both as a parameter change of the next
// process call and through the edit controller), before and during playback.
// The output stays finite, the plug-in's state holds no non-number, and once
// a valid value follows, the output has the same bits as that of an instance that never saw
// the bad value. The framework clamps normalised infinities to the range's
// end, so for those the other instance gets that end instead.
TEST_P (HostedInFormat, NonFiniteParameterValuesNeverReachTheSound)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    const auto input = SignalStream::readAll (*SignalStream::sine (997.0, -3.0f, sampleRate, 16 * blockSize));

    // Runs blocks [first, first + count) of the input through the instance.
    const auto play = [&] (juce::AudioPluginInstance& instance, int first, int count) {
        juce::AudioBuffer<float> output (2, count * blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < count; ++block)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int channel = 0; channel < 2; ++channel)
                buffer.copyFrom (channel, 0, input, channel, (first + block) * blockSize, blockSize);
            instance.processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, block * blockSize, buffer, channel, 0, blockSize);
        }
        return output;
    };

    constexpr auto infinity = std::numeric_limits<float>::infinity();
    const std::pair<const char*, float> badValues[] = { { "NaN", std::numeric_limits<float>::quiet_NaN() },
                                                        { "+inf", infinity },
                                                        { "-inf", -infinity } };

    // Each setting, by name: the formats' hosting lists the parameters in different orders.
    for (const auto& listed : ParameterTable::inHostOrder)
    {
        const auto* name = listed.name;
        for (const auto& [badName, badValue] : badValues)
        {
            auto hit = loadIn (GetParam(), sampleRate, blockSize);
            auto reference = loadIn (GetParam(), sampleRate, blockSize);
            ASSERT_NE (hit, nullptr);
            ASSERT_NE (reference, nullptr);

            for (auto* instance : { hit.get(), reference.get() })
            {
                // Ratio 4, threshold -20, output gain 3, A/R Select "Fixed/Manual".
                const auto valueFor = [&] (const char* setting, const char* text) {
                    return HostedPlugin::findParameter (*instance, setting)->getValueForText (text);
                };
                setNormalised (*instance, { { "Ratio", valueFor ("Ratio", "4") },
                                            { "Threshold", valueFor ("Threshold", "-20") },
                                            { "Output Gain", valueFor ("Output Gain", "3") },
                                            { "A/R Select", 0.5f } });
                instance->prepareToPlay (sampleRate, blockSize);
            }

            auto& parameter = *HostedPlugin::findParameter (*hit, name);
            auto& referenceParameter = *HostedPlugin::findParameter (*reference, name);

            // First before any block was played, then again while playing.
            for (const auto* when : { "before playback", "during playback" })
            {
                SCOPED_TRACE (parameter.getName (100) + " " + badName + " " + when);

                parameter.setValue (badValue);
                if (! std::isnan (badValue))
                    referenceParameter.setValue (badValue > 0 ? 1.0f : 0.0f);
                HostedPlugin::pumpMessages (5);

                const auto during = play (*hit, 0, 8);
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < during.getNumSamples(); ++i)
                        ASSERT_TRUE (std::isfinite (during.getSample (channel, i))) << i;
                {
                    SCOPED_TRACE ("while the bad value was set");
                    EXPECT_TRUE (ExactFloat::sameBuffers (play (*reference, 0, 8), during));
                }

                const auto stateText = pluginStateTextOf (*hit).toLowerCase();
                EXPECT_TRUE (stateText.contains ("<parameters>")) << stateText;
                EXPECT_FALSE (stateText.contains ("nan") || stateText.contains ("inf")) << stateText;

                parameter.setValue (0.3f);
                referenceParameter.setValue (0.3f);
                HostedPlugin::pumpMessages (5);
                SCOPED_TRACE ("after a valid value followed");
                EXPECT_TRUE (ExactFloat::sameBuffers (play (*reference, 8, 8), play (*hit, 8, 8)));
            }

            hit->releaseResources();
            reference->releaseResources();
        }
    }
}
} // namespace

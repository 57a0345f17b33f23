// The built bundle loaded through JUCE's VST3 hosting, as a DAW loads it.
#include "HangWatchdog.h"
#include "HostedPlugin.h"
#include "HungReaderTexts.h"
#include "SignalStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

        const auto input =
            SignalStream::readAll (*SignalStream::constant (example.left, example.right, 48000.0, 48000));
        const auto output = HostedPlugin::render (*instance, input, 48000.0, 512);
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
        const auto input = SignalStream::readAll (*SignalStream::constant (0.5f, 0.5f, 48000.0, 48000));
        settled[mode] = HostedPlugin::render (*instance, input, 48000.0, 512).getSample (0, 47999);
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

    const auto input = SignalStream::readAll (*SignalStream::sine (440.0, -6.0f, 48000.0, 4800));
    const auto output = HostedPlugin::render (*instance, input, 48000.0, 256);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); i += 97)
            ASSERT_FLOAT_EQ (output.getSample (channel, i), input.getSample (channel, i)) << i;
}

// The host's own state blob with `componentState` as the plug-in's state, the
// form in which JUCE's VST3 hosting hands a project's state to the plug-in.
juce::MemoryBlock hostStateWithComponentState (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

// The XML text of the plug-in's own state block, found inside the host's blob
// (the wrapper wraps the block in a header and a trailer of its own).
juce::String pluginStateTextOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    juce::MemoryBlock componentState;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* child = xml->getChildByName ("IComponent"))
            componentState.fromBase64Encoding (child->getAllSubText());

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

juce::StringArray parameterTexts (juce::AudioPluginInstance& instance)
{
    juce::StringArray texts;
    for (int i = 0; i < 7; ++i)
        texts.add (instance.getParameters()[i]->getCurrentValueAsText());
    return texts;
}

TEST (HostedPlugin, BlocksThatHungTheReaderAreRefusedThroughTheWrapper)
{
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);
    set (*instance, { "Ratio=9", "Output Gain=-3", "A/R Select=Fixed" });
    HostedPlugin::pumpMessages (20);
    const auto before = parameterTexts (*instance);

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
        const auto hostState = hostStateWithComponentState (block);
        watchdog.run (block.getData(), block.getSize(),
                      [&] { instance->setStateInformation (hostState.getData(), (int) hostState.getSize()); });
        HostedPlugin::pumpMessages (5);
        EXPECT_EQ (parameterTexts (*instance), before) << block.toString();
    }
}

// NaN, +inf and -inf sent to each parameter through the host's parameter
// interface (which reaches the plug-in both as a parameter change of the next
// process call and through the edit controller), before and during playback.
// The output stays finite, the plug-in's state holds no non-number, and once
// a valid value follows, the output equals that of an instance that never saw
// the bad value. The framework clamps normalised infinities to the range's
// end, so for those the other instance gets that end instead.
TEST (HostedPlugin, NonFiniteParameterValuesNeverReachTheSound)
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

    const auto expectEqual = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i)) << "channel " << channel << " at " << i;
    };

    constexpr auto infinity = std::numeric_limits<float>::infinity();
    const std::pair<const char*, float> badValues[] = { { "NaN", std::numeric_limits<float>::quiet_NaN() },
                                                        { "+inf", infinity },
                                                        { "-inf", -infinity } };

    for (int index = 0; index < 7; ++index)
    {
        for (const auto& [badName, badValue] : badValues)
        {
            auto hit = loadPlugin (sampleRate, blockSize);
            auto reference = loadPlugin (sampleRate, blockSize);
            ASSERT_NE (hit, nullptr);
            ASSERT_NE (reference, nullptr);

            for (auto* instance : { hit.get(), reference.get() })
            {
                set (*instance, { "Ratio=4", "Threshold=-20", "A/R Select=Fixed/Manual", "Output Gain=3" });
                instance->prepareToPlay (sampleRate, blockSize);
            }

            auto& parameter = *hit->getParameters()[index];
            auto& referenceParameter = *reference->getParameters()[index];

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
                expectEqual (during, play (*reference, 0, 8));

                const auto stateText = pluginStateTextOf (*hit).toLowerCase();
                EXPECT_TRUE (stateText.contains ("<parameters>")) << stateText;
                EXPECT_FALSE (stateText.contains ("nan") || stateText.contains ("inf")) << stateText;

                parameter.setValue (0.3f);
                referenceParameter.setValue (0.3f);
                HostedPlugin::pumpMessages (5);
                expectEqual (play (*hit, 8, 8), play (*reference, 8, 8));
            }

            hit->releaseResources();
            reference->releaseResources();
        }
    }
}
} // namespace

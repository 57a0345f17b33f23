// VST3 preset files through JUCE's VST3 hosting, and host states through its
// VST3 and LV2 hosting: the shipped factory presets, and files the tool must
// refuse without touching the instance's settings.
#include "HostedFormats.h"
#include "PluginSettings.h"
#include "VstPresetFile.h"

#include <gtest/gtest.h>

namespace
{
const juce::File presetList { Q9R_PRESET_LIST };
const juce::File presetDir { Q9R_PRESET_DIR };

std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    return loadIn (vst3Format);
}

std::vector<float> values (juce::AudioPluginInstance& instance)
{
    std::vector<float> result;
    for (auto* parameter : instance.getParameters())
        result.push_back (parameter->getValue());
    return result;
}

// The normalised values an instance has after the tool sets these assignments.
std::vector<float> valuesAfterSetting (const juce::StringArray& assignments)
{
    auto instance = loadPlugin();
    juce::String error;
    EXPECT_TRUE (HostedPlugin::setParameters (*instance, assignments, error)) << error;
    HostedPlugin::pumpMessages (20);
    return values (*instance);
}

juce::MemoryBlock presetWith (const juce::StringArray& assignments)
{
    auto instance = loadPlugin();
    juce::String error;
    EXPECT_TRUE (HostedPlugin::setParameters (*instance, assignments, error)) << error;
    HostedPlugin::pumpMessages (20);
    return PluginSettings::savePreset (*instance);
}

TEST (FactoryPresets, EachLoadsWithTheValuesItsSourceGives)
{
    juce::StringArray lines;
    presetList.readLines (lines);
    int presets = 0;

    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.startsWith ("#"))
            continue;

        auto fields = juce::StringArray::fromTokens (line, "|", "");
        fields.trim();
        const auto name = fields[0];
        fields.remove (0);
        SCOPED_TRACE (name.toStdString());
        ++presets;

        juce::MemoryBlock preset;
        ASSERT_TRUE (presetDir.getChildFile (name + ".vstpreset").loadFileAsData (preset));

        auto instance = loadPlugin();
        juce::String error;
        ASSERT_TRUE (PluginSettings::loadPreset (*instance, preset, error)) << error;

        const auto expected = valuesAfterSetting (fields);
        const auto loaded = values (*instance);
        const auto& parameters = instance->getParameters();

        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ (parameters[(int) i]->getText (loaded[i], 32), parameters[(int) i]->getText (expected[i], 32))
                << parameters[(int) i]->getName (64);
    }

    EXPECT_GE (presets, 6);
}

TEST (PluginSettings, PresetRoundTripKeepsEveryValue)
{
    const juce::StringArray settings { "Ratio=3.5",         "Threshold=-12.25",        "Attack=1",
                                       "Release=9",         "A/R Select=Fixed/Manual", "Output Gain=-3",
                                       "Oversampling x4=On" };
    const auto preset = presetWith (settings);
    ASSERT_EQ (VstPresetFile::classIdOf (preset).length(), 32);

    auto instance = loadPlugin();
    juce::String error;
    ASSERT_TRUE (PluginSettings::loadPreset (*instance, preset, error)) << error;
    EXPECT_EQ (values (*instance), valuesAfterSetting (settings));
}

// Copies `preset` with `length` bytes at `offset` replaced by `bytes`
// (repeated), or cut to `offset` bytes when `bytes` is empty.
juce::MemoryBlock altered (const juce::MemoryBlock& preset, size_t offset, size_t length, const char* bytes)
{
    juce::MemoryBlock copy (preset);

    if (*bytes == 0)
    {
        copy.setSize (offset);
        return copy;
    }

    for (size_t i = 0; i < length; ++i)
        copy[offset + i] = bytes[i % std::strlen (bytes)];

    return copy;
}

TEST (PluginSettings, DamagedOrForeignPresetsAreRefusedAndChangeNothing)
{
    const auto good = presetWith ({ "Ratio=2.5", "Threshold=-30" });
    ASSERT_GT (good.getSize(), 100u);
    const auto listOffset =
        (size_t) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (good.getData()) + 40);

    struct Case
    {
        const char* name;
        juce::MemoryBlock file;
        const char* message;
    };
    const Case cases[] = {
        { "empty file", {}, "not a VST3 preset" },
        { "text file", juce::MemoryBlock ("just some text", 14), "not a VST3 preset" },
        { "cut inside the header", altered (good, 30, 0, ""), "truncated" },
        { "cut before the chunk list", altered (good, listOffset, 0, ""), "truncated" },
        { "cut inside the chunk list", altered (good, listOffset + 20, 0, ""), "truncated" },
        { "another plug-in's class ID", altered (good, 8, 32, "0123456789ABCDEF"), "another plug-in" },
        { "class ID that is not hex", altered (good, 8, 4, "zz"), "not a VST3 preset" },
        { "chunk offset past the list", altered (good, listOffset + 12, 8, "\x7f"), "outside" },
        { "component state the plug-in cannot read", altered (good, 48, 16, "garbage!"), "does not accept" },
    };

    for (const auto& example : cases)
    {
        SCOPED_TRACE (example.name);
        auto instance = loadPlugin();
        juce::String error;
        ASSERT_TRUE (HostedPlugin::setParameters (*instance, { "Ratio=7", "Attack=2", "Oversampling x4=On" }, error));
        HostedPlugin::pumpMessages (20);
        const auto before = values (*instance);

        EXPECT_FALSE (PluginSettings::loadPreset (*instance, example.file, error));
        EXPECT_TRUE (error.contains (example.message)) << error;
        EXPECT_EQ (values (*instance), before);
    }
}

class PluginSettingsInFormat : public testing::TestWithParam<HostedFormat>
{};

INSTANTIATE_TEST_SUITE_P (Formats, PluginSettingsInFormat, testing::ValuesIn (hostedFormats), formatTestName);

TEST_P (PluginSettingsInFormat, StateThePluginIgnoresIsRefusedAndChangesNothing)
{
    auto source = loadIn (GetParam());
    ASSERT_NE (source, nullptr);
    juce::MemoryBlock good;
    source->getStateInformation (good);

    // As the host's state: a plug-in state block alone, and half of a good
    // host state; in the host's own form: a plug-in state block that ends
    // after its magic number.
    const juce::MemoryBlock states[] = { juce::MemoryBlock ("VC2!", 4), altered (good, good.getSize() / 2, 0, ""),
                                         hostStateHolding (GetParam(), *source, juce::MemoryBlock ("VC2!", 4)) };

    for (const auto& state : states)
    {
        SCOPED_TRACE (state.toString().substring (0, 200));
        auto instance = loadIn (GetParam());
        ASSERT_NE (instance, nullptr);
        juce::String error;
        // Threshold -7 and A/R Select "Fixed".
        setNormalised (*instance, { { "Threshold", 0.66f }, { "A/R Select", 0.0f } });
        const auto before = values (*instance);

        EXPECT_FALSE (PluginSettings::loadState (*instance, state, error));
        EXPECT_TRUE (error.contains ("does not accept")) << error;
        EXPECT_EQ (values (*instance), before);
    }

    // A good state whose values all equal the instance's is still taken.
    auto instance = loadIn (GetParam());
    juce::String error;
    EXPECT_TRUE (PluginSettings::loadState (*instance, good, error)) << error;
    EXPECT_EQ (values (*instance), values (*source));
}

TEST (HostedPlugin, ValuesOutsideWhatAParameterTakesAreRefused)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        { "Ratio", "banana", "Ratio takes 2.00 to 10.00" },
        { "Ratio", "50", "out of range" },
        { "Ratio", "", "not a number" },
        { "Threshold", "-41", "Threshold takes -40.00 to 10.00" },
        { "A/R Select", "Sometimes", "one of: Fixed, Fixed/Manual, Manual" },
        { "Oversampling x4", "2", "one of: Off, On" },
    };

    auto instance = loadPlugin();
    const auto before = values (*instance);

    for (const auto& example : cases)
    {
        SCOPED_TRACE (juce::String (example.name) + "=" + example.text);
        juce::String error;
        EXPECT_FALSE (HostedPlugin::setParameter (*instance, example.name, example.text, error));
        EXPECT_TRUE (error.contains (example.message)) << error;
    }

    EXPECT_EQ (values (*instance), before);

    juce::String error;
    ASSERT_TRUE (HostedPlugin::setParameters (*instance, { "Ratio=10", "Threshold=-40", "A/R Select=fixed" }, error))
        << error;
    EXPECT_EQ (instance->getParameters()[0]->getCurrentValueAsText(), "10.00");
    EXPECT_EQ (instance->getParameters()[1]->getCurrentValueAsText(), "-40.00");
    EXPECT_EQ (instance->getParameters()[4]->getCurrentValueAsText(), "Fixed");
}
} // namespace

// VST3 preset files through JUCE's VST3 hosting, LV2 presets and host states
// through its VST3 and LV2 hosting: the shipped factory presets in both
// formats, and files the tool must refuse without touching the instance's
// settings.
#include "HostedFormats.h"
#include "Lv2PresetFile.h"
#include "PluginSettings.h"
#include "VstPresetFile.h"

#include <gtest/gtest.h>

namespace
{
const juce::File presetList { Q9R_PRESET_LIST };
const juce::File presetDir { Q9R_PRESET_DIR };
const juce::File lv2PresetBundle { Q9R_LV2_PRESET_BUNDLE };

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

// The factory presets' names, in the list the build writes them from.
juce::StringArray factoryPresetNames()
{
    juce::StringArray lines, names;
    presetList.readLines (lines);
    for (const auto& line : lines)
        if (line.trim().isNotEmpty() && ! line.startsWith ("#"))
            names.add (line.upToFirstOccurrenceOf ("|", false, false).trim());
    return names;
}

// Each LV2 factory preset, chosen as JUCE's LV2 hosting lists it (a program,
// by name: the test home's ~/.lv2 holds the preset bundle) and loaded from
// its file as q9r-host's --preset does, gives the LV2 the setting values its
// .vstpreset gives the VST3.
TEST (FactoryPresets, EachLv2PresetGivesTheValuesOfItsVst3Preset)
{
    const auto names = factoryPresetNames();
    ASSERT_GE (names.size(), 6);

    auto lister = loadIn (lv2Format);
    ASSERT_NE (lister, nullptr);
    juce::StringArray programs;
    for (int i = 0; i < lister->getNumPrograms(); ++i)
        programs.add (lister->getProgramName (i));
    auto sortedNames = names;
    sortedNames.sort (false);
    programs.sort (false);
    ASSERT_EQ (programs, sortedNames);

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.toStdString());
        juce::String error;
        juce::MemoryBlock vst3Preset;
        ASSERT_TRUE (presetDir.getChildFile (name + ".vstpreset").loadFileAsData (vst3Preset));
        auto vst3 = loadIn (vst3Format);
        ASSERT_TRUE (PluginSettings::loadPreset (*vst3, vst3Preset, error)) << error;
        const auto expected = settingValues (*vst3);

        auto chosen = loadIn (lv2Format);
        ASSERT_NE (chosen, nullptr);
        juce::StringArray listed;
        for (int i = 0; i < chosen->getNumPrograms(); ++i)
            listed.add (chosen->getProgramName (i));
        chosen->setCurrentProgram (listed.indexOf (name));
        Lv2Hosting::exchangeParameterValues (*chosen);
        HostedPlugin::pumpMessages (20);
        EXPECT_EQ (settingValues (*chosen), expected) << "chosen as a program";

        const auto slug = name.toLowerCase().replaceCharacter (' ', '-');
        juce::MemoryBlock lv2Preset;
        ASSERT_TRUE (lv2PresetBundle.getChildFile (slug + ".ttl").loadFileAsData (lv2Preset)) << slug;
        auto loaded = loadIn (lv2Format);
        ASSERT_TRUE (PluginSettings::loadPreset (*loaded, lv2Preset, error)) << error;
        EXPECT_EQ (settingValues (*loaded), expected) << "loaded from " << slug << ".ttl";
    }
}

// What q9r-host's save-preset writes for an LV2: a preset document that
// names and labels the preset, and that restores every setting in a fresh
// instance; labels with quotes and backslashes stay valid Turtle strings.
TEST (PluginSettings, Lv2PresetRoundTripKeepsEveryValue)
{
    auto source = loadIn (lv2Format);
    ASSERT_NE (source, nullptr);
    // Ratio 8, threshold -27.5, attack 2.5, release 7.5, "Fixed/Manual", output
    // gain +3, oversampling on: values LV2 carries exactly, in the plug-in's units.
    setNormalised (*source, { { "Ratio", 0.75f },
                              { "Threshold", 0.25f },
                              { "Attack", 0.25f },
                              { "Release", 0.75f },
                              { "A/R Select", 0.5f },
                              { "Output Gain", 0.5625f },
                              { "Oversampling x4", 1.0f } });
    juce::String error;
    const auto preset = PluginSettings::saveLv2Preset (*source, "urn:test:preset:a", "Say \"hi\" \\ there", error);
    ASSERT_TRUE (preset.isNotEmpty()) << error;
    EXPECT_TRUE (
        preset.contains ("<urn:test:preset:a>\n\ta pset:Preset ;\n\trdfs:label \"Say \\\"hi\\\" \\\\ there\" ;\n"))
        << preset;

    auto instance = loadIn (lv2Format);
    ASSERT_TRUE (PluginSettings::loadPreset (*instance, { preset.toRawUTF8(), preset.getNumBytesAsUTF8() }, error))
        << error;
    EXPECT_EQ (settingValues (*instance), settingValues (*source));

    // Refused: a preset URI that is not a URI, a preset without a name, and a
    // VST3 plug-in.
    for (const auto& [uri, label] : { std::pair { "no scheme", "Name" }, { "urn:a b", "Name" }, { "urn:a", " " } })
    {
        EXPECT_TRUE (PluginSettings::saveLv2Preset (*source, uri, label, error).isEmpty()) << uri;
        EXPECT_TRUE (error.isNotEmpty());
    }
    auto vst3 = loadIn (vst3Format);
    EXPECT_TRUE (PluginSettings::saveLv2Preset (*vst3, "urn:test:preset:a", "Name", error).isEmpty());
}

// A host state that is not the one pset:Preset statement lilv writes is
// refused rather than turned into a preset that says something else.
TEST (Lv2PresetFile, HostStatesOfAnotherFormAreRefused)
{
    const juce::String state ("<urn:p/savedState>\n\ta pset:Preset ;\n\tlv2:appliesTo <urn:p> ;\n"
                              "\tstate:state [\n\t\t<urn:p:StateString> \"abc\"\n\t] .\n");
    juce::String error;
    const auto preset = Lv2PresetFile::fromHostState (state, "urn:p:preset:x", "X", error);
    EXPECT_TRUE (
        preset.contains ("<urn:p:preset:x>\n\ta pset:Preset ;\n\trdfs:label \"X\" ;\n\tlv2:appliesTo <urn:p> ;"))
        << preset;
    EXPECT_FALSE (preset.contains ("savedState"));

    struct Case
    {
        const char* name;
        juce::String state;
    };
    const Case cases[] = {
        { "empty", {} },
        { "no subject first", "\n" + state },
        { "not typed first", state.replace ("\ta pset:Preset ;\n", "") },
        { "already labelled", state.replace ("\tlv2:appliesTo", "\trdfs:label \"Old\" ;\n\tlv2:appliesTo") },
        { "cut short", state.substring (0, state.length() - 4) },
    };

    for (const auto& example : cases)
    {
        SCOPED_TRACE (example.name);
        error = {};
        EXPECT_TRUE (Lv2PresetFile::fromHostState (example.state, "urn:p:preset:x", "X", error).isEmpty());
        EXPECT_TRUE (error.contains ("form this program does not know")) << error;
    }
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
